#pragma once

namespace corvane {

class CorvaneErpBd;

class ExistenciaArtDao {
public:
    explicit ExistenciaArtDao(CorvaneErpBd &db)
        : m_db(db) {}

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
