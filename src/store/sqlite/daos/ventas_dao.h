#pragma once

namespace corvane {

class CorvaneErpBd;

class VentasDao {
public:
    explicit VentasDao(CorvaneErpBd &db)
        : m_db(db) {}

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
