#pragma once

namespace corvane {

class CorvaneErpBd;

class ArticuloDao {
public:
    explicit ArticuloDao(CorvaneErpBd &db)
        : m_db(db) {}

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
