#pragma once

namespace corvane {

class CorvaneErpBd;

class PrecioArticulosDao {
public:
    explicit PrecioArticulosDao(CorvaneErpBd &db)
        : m_db(db) {}

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
