// make_shop: writes a generated busy shop into a database file the program opens.
//
//   make_shop [--size small|medium|large] [--seed N] [--out FILE] [--force]
//
// The file is encrypted with the program's default key (or ZELQUA_BENCH_KEY).
#include "shop_generator.h"

#include "db/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    zq::bench::ShopOptions options;
    QString sizeName = QStringLiteral("large");
    options.path = QStringLiteral("shop.db");
    bool force = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // value is the argument after the flag, or empty when the flag is last, so a trailing
        // "--size", "--seed" or "--out" fails its check below and ends at the usage message with
        // exit code 2.
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--size") && !value.isEmpty()) {
            sizeName = value;
            ++i;
        } else if (a == QLatin1String("--seed") && !value.isEmpty()) {
            // toULongLong gives 0 for text that is not a number, so "--seed abc" quietly runs with
            // seed 0.
            options.seed = value.toULongLong();
            ++i;
        } else if (a == QLatin1String("--out") && !value.isEmpty()) {
            options.path = value;
            ++i;
        } else if (a == QLatin1String("--force")) {
            force = true;
        } else {
            std::fprintf(stderr, "usage: make_shop [--size %s] [--seed N] [--out FILE] [--force]\n",
                         qPrintable(zq::bench::ShopSizeNames().join(QLatin1Char('|'))));
            return 2;
        }
    }
    // The name is checked only after all arguments are read, so when "--size" is given twice the
    // last one wins.
    if (!zq::bench::ShopSizeByName(sizeName, &options.size)) {
        std::fprintf(stderr, "make_shop: unknown size %s\n", qPrintable(sizeName));
        return 2;
    }
    options.key = qEnvironmentVariable("ZELQUA_BENCH_KEY");
    // Creates the parent folder of the output path, so "--out runs/a/shop.db" works when runs/a
    // does not exist yet.
    QDir().mkpath(QFileInfo(options.path).absolutePath());
    // Besides the file itself, --force also deletes its SQLite "-wal" and "-shm" side files, so
    // none left from an earlier file sits beside the new one.
    if (force)
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(options.path + QLatin1String(suffix));

    QElapsedTimer clock;
    clock.start();
    QString lastStage;
    // Each call rewrites one stderr line through "\r"; a new stage first ends the previous line. A
    // total of 0 prints 100%, and done 250 of total 1000 prints 25%.
    options.progress = [&](const QString& stage, qint64 done, qint64 total) {
        if (stage != lastStage && !lastStage.isEmpty())
            std::fprintf(stderr, "\n");
        lastStage = stage;
        std::fprintf(stderr, "\r%-20s %3lld%%  %6.1f s", qPrintable(stage), total ? done * 100 / total : 100,
                     double(clock.elapsed()) / 1000.0);
        std::fflush(stderr);
    };
    try {
        const zq::bench::ShopCounts counts = zq::bench::MakeShop(options);
        // Ends the last progress line before the summary goes to stdout.
        std::fprintf(stderr, "\n");
        std::printf("%s shop written to %s in %.1f s (seed %llu)\n", qPrintable(options.size.name),
                    qPrintable(options.path), double(clock.elapsed()) / 1000.0,
                    static_cast<unsigned long long>(options.seed));
        for (const auto& [table, rows] : counts)
            if (rows > 0)
                std::printf("  %-12s %10lld\n", qPrintable(table), rows);
    } catch (const zq::DbError& e) {
        // Only DbError is caught here; it gives exit code 1, and bad arguments give 2.
        std::fprintf(stderr, "\nmake_shop: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
