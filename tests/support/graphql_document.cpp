/*
 * Reads a GraphQL operation in one pass, without building a tree. A lexer hands out tokens on
 * demand, and a recursive parser keeps a single token of lookahead in m_token, which a parsing
 * step leaves on the first token it has not used. Variable declarations and root fields are
 * stored, while arguments, directives and nested selections are walked over by bracket depth, just
 * to collect the variables they use. A failed expectation throws std::runtime_error, so a caller
 * gets a finished document or none.
 */
#include "support/graphql_document.h"

#include <stdexcept>

namespace corvane::test {

namespace {

// A default-made token is an `end`. String tokens carry their contents without the quotes, so
// `kind` must be checked along with the text: the string "{" and the punctuator { have the same
// text.
struct Token {
    enum Kind { name, punct, string, number, end } kind = end;
    QString text;
};

// Between calls m_pos is the index of the first unread character and stays within 0 and the size
// of the text. At the end of the text, further calls go on returning `end`.
class Lexer {
public:
    explicit Lexer(const QString &text)
        : m_text(text) {}

    Token next() {
        skipIgnored();
        if (m_pos >= m_text.size())
            return {Token::end, {}};
        const QChar c = m_text.at(m_pos);
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() &&
                   (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_')))
                ++m_pos;
            return {Token::name, m_text.mid(start, m_pos - start)};
        }
        // Takes the whole run without checking its form: -1.5e+3 comes out as one token, since
        // letters, points and signs are accepted after the first character.
        if (c.isDigit() || c == QLatin1Char('-')) {
            const qsizetype start = m_pos++;
            while (m_pos < m_text.size() &&
                   (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('.') ||
                    m_text.at(m_pos) == QLatin1Char('+') || m_text.at(m_pos) == QLatin1Char('-')))
                ++m_pos;
            return {Token::number, m_text.mid(start, m_pos - start)};
        }
        if (c == QLatin1Char('"')) {
            ++m_pos;
            QString value;
            while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char('"')) {
                // The backslash is dropped and the next character taken as it is, so an escaped
                // quote does not end the string. The size is tested again because the backslash
                // may be the last character.
                if (m_text.at(m_pos) == QLatin1Char('\\'))
                    ++m_pos;
                if (m_pos < m_text.size())
                    value.append(m_text.at(m_pos++));
            }
            if (m_pos >= m_text.size())
                throw std::runtime_error("texto sin cerrar");
            ++m_pos;
            return {Token::string, value};
        }
        // Tested before the single punctuators: a dot is not among them, so one or two dots alone
        // are refused.
        if (m_text.mid(m_pos, 3) == QLatin1String("...")) {
            m_pos += 3;
            return {Token::punct, QStringLiteral("...")};
        }
        static const QString puncts = QStringLiteral("{}()[]:$!=@|&");
        if (puncts.contains(c)) {
            ++m_pos;
            return {Token::punct, QString(c)};
        }
        throw std::runtime_error("carácter inesperado en el documento GraphQL");
    }

private:
    void skipIgnored() {
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            // Commas count as blanks, so the parser does not need to handle them: `$a: Int, $b:
            // Int` and `$a: Int $b: Int` give the same tokens.
            if (c.isSpace() || c == QLatin1Char(',') || c == QChar(0xFEFF)) {
                ++m_pos;
            } else if (c == QLatin1Char('#')) {
                while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char('\n'))
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    QString m_text;
    qsizetype m_pos = 0;
};

class Parser {
public:
    explicit Parser(const QString &text)
        : m_lexer(text) {
        // The first token is read here so that parse() can look at m_token at once. An unreadable
        // first character therefore throws from the constructor.
        advance();
    }

    GraphDocument parse() {
        GraphDocument doc;
        if (isPunct(QStringLiteral("{"))) {
            doc.operationType = QStringLiteral("query");
        } else {
            doc.operationType = expectName();
            if (m_token.kind == Token::name)
                doc.operationName = expectName();
            if (isPunct(QStringLiteral("("))) {
                advance();
                // Text that ends inside the declarations also leaves this loop, because
                // expectPunct() throws on the `end` token.
                while (!isPunct(QStringLiteral(")"))) {
                    expectPunct(QStringLiteral("$"));
                    GraphVariable v;
                    v.name = expectName();
                    expectPunct(QStringLiteral(":"));
                    v.type = readType(v);
                    if (isPunct(QStringLiteral("="))) {
                        advance();
                        skipValue(doc);
                    }
                    doc.variables.append(v);
                }
                advance();
            }
            skipDirectives(doc);
        }
        expectPunct(QStringLiteral("{"));
        while (!isPunct(QStringLiteral("}"))) {
            if (m_token.kind == Token::end)
                throw std::runtime_error("selección sin cerrar");
            QString field = expectName();
            // A colon shows that the first name was an alias: for `total: countItems` the stored
            // field is countItems.
            if (isPunct(QStringLiteral(":"))) {
                advance();
                field = expectName();
            }
            doc.rootFields.append(field);
            if (isPunct(QStringLiteral("(")))
                skipBalanced(doc, QStringLiteral("("), QStringLiteral(")"));
            skipDirectives(doc);
            // Nested fields stay out of rootFields, but the walk still collects the variables in
            // their arguments.
            if (isPunct(QStringLiteral("{")))
                skipBalanced(doc, QStringLiteral("{"), QStringLiteral("}"));
        }
        advance();
        if (m_token.kind != Token::end)
            throw std::runtime_error("solo se admite una operación por documento");
        return doc;
    }

private:
    void advance() { m_token = m_lexer.next(); }
    bool isPunct(const QString &p) const { return m_token.kind == Token::punct && m_token.text == p; }
    void expectPunct(const QString &p) {
        if (!isPunct(p))
            throw std::runtime_error(
                QStringLiteral("se esperaba '%1' y llegó '%2'").arg(p, m_token.text).toStdString());
        advance();
    }
    QString expectName() {
        if (m_token.kind != Token::name)
            throw std::runtime_error(
                QStringLiteral("se esperaba un nombre y llegó '%1'").arg(m_token.text).toStdString());
        const QString n = m_token.text;
        advance();
        return n;
    }
    // Returns the text of the type and fills in `v` on the way. For [Int!]! the inner call reads
    // Int! into `inner`; the outer one sets list, copies the base type Int up and takes nonNull
    // from the last "!". For [Int!] the inner "!" remains in the text alone and nonNull is false.
    QString readType(GraphVariable &v) {
        QString type;
        if (isPunct(QStringLiteral("["))) {
            advance();
            v.list = true;
            GraphVariable inner;
            type = QLatin1Char('[') + readType(inner) + QLatin1Char(']');
            v.baseType = inner.baseType;
            expectPunct(QStringLiteral("]"));
        } else {
            v.baseType = expectName();
            type = v.baseType;
        }
        if (isPunct(QStringLiteral("!"))) {
            advance();
            type += QLatin1Char('!');
            v.nonNull = true;
        } else {
            v.nonNull = false;
        }
        return type;
    }
    // Needs m_token on the "$" and leaves it after the name. Declarations do not come through
    // here, so a variable that is declared but unused stays out of usedVariables.
    void noteVariable(GraphDocument &doc) {
        advance(); // "$"
        const QString name = expectName();
        if (!doc.usedVariables.contains(name))
            doc.usedVariables.append(name);
    }
    void skipValue(GraphDocument &doc) {
        if (isPunct(QStringLiteral("["))) {
            skipBalanced(doc, QStringLiteral("["), QStringLiteral("]"));
        } else if (isPunct(QStringLiteral("{"))) {
            skipBalanced(doc, QStringLiteral("{"), QStringLiteral("}"));
        } else if (isPunct(QStringLiteral("$"))) {
            noteVariable(doc);
        } else {
            advance();
        }
    }
    void skipDirectives(GraphDocument &doc) {
        while (isPunct(QStringLiteral("@"))) {
            advance();
            expectName();
            if (isPunct(QStringLiteral("(")))
                skipBalanced(doc, QStringLiteral("("), QStringLiteral(")"));
        }
    }
    // From an opening punctuator to its partner, noting the variables used on the way.
    void skipBalanced(GraphDocument &doc, const QString &open, const QString &close) {
        // Must begin on the opening punctuator: depth is 0 until that token is counted, hence the
        // test at the end of the loop. For `{ a { b } }` depth goes 1, 2, 1, 0. Other kinds of
        // bracket pass as ordinary tokens, and a bracket inside a string belongs to the string
        // token, so neither changes the depth.
        int depth = 0;
        do {
            if (m_token.kind == Token::end)
                throw std::runtime_error(QStringLiteral("falta '%1'").arg(close).toStdString());
            if (isPunct(open)) {
                ++depth;
            } else if (isPunct(close)) {
                --depth;
            } else if (isPunct(QStringLiteral("$"))) {
                noteVariable(doc);
                // noteVariable() has already moved past the name; advancing again would swallow
                // the closing parenthesis of `(id: $id)`.
                continue;
            }
            advance();
        } while (depth > 0);
    }

    Lexer m_lexer;
    Token m_token;
};

} // namespace

// Takes the name without "$". If a document declares a name twice, the first declaration is
// returned.
std::optional<GraphVariable> GraphDocument::variable(const QString &name) const {
    for (const GraphVariable &v : variables)
        if (v.name == name)
            return v;
    return std::nullopt;
}

GraphDocument GraphDocument::parse(const QString &document) {
    return Parser(document).parse();
}

} // namespace corvane::test
