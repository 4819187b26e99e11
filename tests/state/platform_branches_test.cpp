/*
 * Tests the list of platform branches and the chosen branch. A reload asks the platform double
 * with a signed-in session, returns the list and leaves the same list in a holder kept for that
 * search text. Failures end as an empty list, and only the captured console lines tell them from a
 * search without matches. The selection starts from the branch id in the preferences and
 * afterwards changes through setSelected.
 */
#include "state_fixture.h"

#include "core/preferences/preferences.h"
#include "state/login_form.h"
#include "state/platform_branches.h"
#include "support/platform_double.h"

#include <functional>

namespace corvane::test {
namespace {

class PlatformBranchesTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(platform.isListening());
        platform.reset();
        Preferences::setUrlApi(platform.baseUrl());
    }
    // The branch list is asked for with the session of a signed-in account.
    void signIn() {
        platform.addUser({QStringLiteral("tienda@example.com"), QStringLiteral("Clave-1"), 7, 3, 5,
                          QStringLiteral("ADMIN"), QStringLiteral("tienda@example.com")});
        context().loginForm().setUsername(QStringLiteral("tienda@example.com"));
        context().loginForm().setPassword(QStringLiteral("Clave-1"));
        // login() returns false on success.
        ASSERT_FALSE(await(context().loginForm().login()));
    }
    static QStringList names(const std::vector<Sucursal> &list) {
        QStringList out;
        for (const Sucursal &s : list)
            out.append(s.nombre);
        return out;
    }

    PlatformDouble platform;
};

const QString kTrace = QStringLiteral("response: "); // the last line of the request trace

// What the branch list gives for each answer of the platform, and what reaches the console.
TEST_F(PlatformBranchesTest, ListForASearchText) {
    struct Case {
        const char *name;
        QString busqueda;
        std::function<void(PlatformDouble &)> setUp;
        QStringList expected;
        QString lastPrinted; // how the last console line begins: the request trace or the error
    };
    // "nor" finds "Norte", so the match ignores case. The last three cases all give an empty list;
    // the null answer and the server error differ from the plain miss only in the final console
    // line.
    const QList<Case> cases = {
        {"every branch", QString(), {}, {"Centro", "Norte"}, kTrace},
        {"matching the text", QStringLiteral("nor"), {}, {"Norte"}, kTrace},
        {"nothing matches", QStringLiteral("sur"), {}, {}, kTrace},
        {"null answer",
         QString(),
         [](PlatformDouble &p) {
             p.fail("GET", QStringLiteral("Sucursales/GetListSucursales"),
                    PlatformFault::reply(LoopbackReply::json(Json())));
         },
         {},
         QStringLiteral("Se esperaba una lista JSON, llegó nulo")},
        {"server error",
         QString(),
         [](PlatformDouble &p) {
             p.fail("GET", QStringLiteral("Sucursales/GetListSucursales"), PlatformFault::html500());
         },
         {},
         QStringLiteral("APICorvaneException(metodo: SUCURSALES")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        platform.reset();
        Preferences::setUrlApi(platform.baseUrl());
        // Signing in comes after the reset and before the case's fault, so the fault can only meet
        // the request for branches.
        signIn();
        platform.addSucursal({{"id", 1}, {"nombre", "Centro"}, {"estatus", "A"}});
        platform.addSucursal({{"id", 2}, {"nombre", "Norte"}, {"estatus", "A"}});
        if (c.setUp)
            c.setUp(platform);
        // Drops what the sign-in printed, so the last line checked below belongs to the reload.
        printed.clear();
        PlatformBranches &branches = context().branches();
        const std::vector<Sucursal> list = await(branches.reload(c.busqueda));
        EXPECT_EQ(names(list), c.expected);
        // The holder is looked up by the same text that was reloaded, and must agree with the
        // returned list.
        const AsyncValue<std::vector<Sucursal>> &holder = branches.sucursales(c.busqueda);
        ASSERT_TRUE(holder.hasValue()); // a failure is an empty list, never an error
        EXPECT_EQ(names(*holder.value()), c.expected);
        // Guards last(), which needs a list with at least one line.
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_TRUE(printed.last().startsWith(c.lastPrinted)) << printed.last().toStdString();
    }
}

// The chosen branch starts as the signed-in one (nothing for branch 0) and then follows the tab.
TEST_F(PlatformBranchesTest, SelectionStartsAsTheSignedInBranch) {
    struct Case {
        qint64 signedIn;
        std::optional<qint64> expected;
    };
    // Branch 0 stands for no branch and gives an empty selection, while 7 gives a branch with that
    // id.
    for (const Case &c : {Case{0, std::nullopt}, Case{7, 7}}) {
        SCOPED_TRACE(c.signedIn);
        restart();
        // Set before the first selected() call, because the starting value is taken from the
        // preference then.
        Preferences::setSucursalId(c.signedIn);
        PlatformBranches &branches = context().branches();
        const std::optional<Sucursal> first = branches.selected();
        ASSERT_EQ(first.has_value(), c.expected.has_value());
        if (first) {
            EXPECT_EQ(first->id, c.expected);
            // The preference holds just an id, so the name, status and flags keep their empty
            // values until a full branch is chosen.
            EXPECT_EQ(first->nombre, QString());
            EXPECT_EQ(first->estatus, QString());
            EXPECT_FALSE(first->matriz || first->principal || first->registrarAlmacenVinculado ||
                         first->descontarXPrioridad || first->descontarXMayorExistencias || first->desglosarImpuesto ||
                         first->guardarVentaAlmacen);
        }
        // A later change of the signed-in branch does not move a selection already read.
        Preferences::setSucursalId(99);
        // In the branch 0 case this shows that an empty selection is remembered too: it stays
        // empty although 99 is now stored.
        EXPECT_EQ(branches.selected().has_value(), c.expected.has_value());
        Sucursal norte;
        norte.id = 2;
        norte.nombre = QStringLiteral("Norte");
        int changes = 0;
        // Connected after the reads above, so the count covers setSelected alone. The lambda
        // refers to a local counter and is meant for this round of the loop.
        QObject::connect(&branches, &PlatformBranches::selectedChanged, [&] { ++changes; });
        branches.setSelected(norte);
        EXPECT_EQ(branches.selected()->nombre, QStringLiteral("Norte"));
        EXPECT_EQ(changes, 1);
    }
}

} // namespace
} // namespace corvane::test
