#pragma once

// The data set a benchmark runs on: a new one written by tools/dataset, or the file that
// quelmo-dataset wrote once for several programs (--database=FILE), copied so that what the run
// writes leaves the shared file as it was. Its size comes from the same options as the tool's:
// --scale=N (a hotel N times as big), --history=N (N times its history on the same rooms) and
// --clients=N.

#include "dataset/hotel_dataset.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quelmo::bench {

// The text of the option `name` ("--database="), taken out of the arguments; empty when not given.
inline QString takeTextOption(int &argc, char **argv, const char *name)
{
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) != 0)
            continue;
        const QString value = QString::fromLocal8Bit(argv[i] + length);
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        return value;
    }
    return {};
}

// The whole number of the option `name` ("--scale="), taken out of the arguments; `fallback` when
// not given.
inline int takeIntOption(int &argc, char **argv, const char *name, int fallback)
{
    const QString value = takeTextOption(argc, argv, name);
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : fallback;
}

// The data set's size from --scale=, --history= and --clients= (each at least 1), taken out of the
// arguments: 200 rooms, 50,000 stays, 60,000 payments, 10,000 clients and 20,000 tasks by default.
inline dataset::Options takeDatasetOptions(int &argc, char **argv)
{
    const int clients = std::max(1, takeIntOption(argc, argv, "--clients=", 10'000));
    const int scale = std::max(1, takeIntOption(argc, argv, "--scale=", 1));
    const int history = std::max(1, takeIntOption(argc, argv, "--history=", 1));
    return dataset::Options::sized(scale, history, clients);
}

// Writes the data set of `options` into `path`, or copies `shared` there when given and reads back
// what it holds. Throws std::runtime_error.
inline dataset::Dataset dataSetAt(const QString &path, const QString &shared, const dataset::Options &options)
{
    if (shared.isEmpty())
        return dataset::generate(path, options);
    if (!QFile::copy(shared, path))
        throw std::runtime_error("cannot copy the data set " + shared.toStdString());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return dataset::describe(path, options);
}

} // namespace quelmo::bench
