#pragma once

namespace corvane {

class CorvaneErpBd;

class ConfiguracionesDao {
public:
    explicit ConfiguracionesDao(CorvaneErpBd &db)
        : m_db(db) {}

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
