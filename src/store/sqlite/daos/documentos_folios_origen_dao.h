#pragma once

namespace corvane {

class CorvaneErpBd;

class DocumentosFoliosOrigenDao {
public:
    explicit DocumentosFoliosOrigenDao(CorvaneErpBd &db)
        : m_db(db) {}

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
