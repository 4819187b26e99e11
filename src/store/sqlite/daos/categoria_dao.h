#pragma once

namespace corvane {

class CorvaneErpBd;

class CategoriaDao {
public:
    explicit CategoriaDao(CorvaneErpBd &db)
        : m_db(db) {}

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
