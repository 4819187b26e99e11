#pragma once

namespace corvane {

class CorvaneErpBd;

class EtiquetaDao {
public:
    explicit EtiquetaDao(CorvaneErpBd &db)
        : m_db(db) {}

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
