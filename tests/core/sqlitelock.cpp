// A second program holding a database locked, as a backup or another tool
// would: "sqlitelock <file> <ms>" takes an exclusive lock, prints "locked",
// and releases the lock after <ms> milliseconds, or when its standard input
// ends if <ms> is negative.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: sqlitelock <file> <ms>\n");
        return 2;
    }
    const int holdMs = QString::fromLocal8Bit(argv[2]).toInt();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        QSqlQuery q(db);
        if (!db.open() || !q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            std::fprintf(stderr, "sqlitelock: %s\n", qPrintable(q.lastError().text() + db.lastError().text()));
            return 1;
        }
        std::printf("locked\n");
        std::fflush(stdout);
        if (holdMs >= 0) {
            QThread::msleep(ulong(holdMs));
        } else {
            while (std::getchar() != EOF) {
            }
        }
        q.exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    return 0;
}
