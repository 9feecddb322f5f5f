// Saving and reading the signed-in user whose profile picture is 5 MB, through StorageService
// (remembered as a profile too, so two copies of the user are kept), beside bare paths in the same
// run:
//   - saving: the same user saved again (its picture already kept), and saved with a picture that
//     has to be hashed again (its bytes come from elsewhere), beside a bare QSaveFile write of the
//     5 MB and beside the earlier stored form (the picture inline in each copy, as a JSON list of
//     byte values, written through the preferences store);
//   - reading: the signed-in user and the remembered profiles, beside a bare QFile read of 5 MB.
// Everything here runs on the UI thread in the application, so each time is how long the window
// would not answer. A summary of the ratios is printed at the end.

#include "data/local_storage/storage_service.h"
#include "platform/crypto/bytes.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/storage/preferences_store.h"
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quelmo;

namespace {

constexpr qsizetype s_pictureBytes = 5 * 1024 * 1024;

QTemporaryDir *s_dir = nullptr;
QByteArray s_picture;

template<class T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

UserModel signedInUser()
{
    return UserModel{.id = QStringLiteral("u-1"),
                     .name = QStringLiteral("Awa Ndiaye"),
                     .role = UserRole::reception,
                     .email = QStringLiteral("awa@hotel.test"),
                     .bytes = s_picture,
                     .isActive = true,
                     .hotelId = QStringLiteral("h-1")};
}

void BM_saveSignedInUser(benchmark::State &state)
{
    const UserModel user = signedInUser();
    for (auto _ : state)
        await(StorageService::saveUser(user, QStringLiteral("token"), true));
}
BENCHMARK(BM_saveSignedInUser)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_saveSignedInUserWithPictureFromElsewhere(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        UserModel user = signedInUser();
        user.bytes = QByteArray(s_picture.constData(), s_picture.size()); // its own copy of the bytes
        state.ResumeTiming();
        await(StorageService::saveUser(user, QStringLiteral("token"), true));
    }
}
BENCHMARK(BM_saveSignedInUserWithPictureFromElsewhere)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_readSignedInUserAndProfiles(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(StorageService::getUser());
        benchmark::DoNotOptimize(StorageService::getSavedUsers());
    }
}
BENCHMARK(BM_readSignedInUserAndProfiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_bareWriteOfThePicture(benchmark::State &state)
{
    const QString path = QDir(s_dir->path()).filePath(QStringLiteral("bare.bin"));
    for (auto _ : state) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(s_picture) != s_picture.size() || !file.commit())
            state.SkipWithError("cannot write");
    }
}
BENCHMARK(BM_bareWriteOfThePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_bareReadOfThePicture(benchmark::State &state)
{
    const QString path = QDir(s_dir->path()).filePath(QStringLiteral("bare.bin"));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read");
        benchmark::DoNotOptimize(file.readAll());
    }
}
BENCHMARK(BM_bareReadOfThePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The earlier form: both copies with the picture inline, encoded and written at each save.
void BM_inlineFormSave(benchmark::State &state)
{
    storage::PreferencesStore store(QDir(s_dir->path()).filePath(QStringLiteral("inline.ini")));
    store.open();
    const UserModel user = signedInUser();
    for (auto _ : state) {
        const QString text =
            QString::fromUtf8(QJsonDocument(user.toStorageJson()).toJson(QJsonDocument::Compact));
        store.setText(QStringLiteral("user_key"), text);
        store.setTextList(QStringLiteral("saved_users_key"), {text});
        store.flush();
    }
}
BENCHMARK(BM_inlineFormSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    s_dir = &dir;
    s_picture = crypto::secureRandomBytes(s_pictureBytes);
    StorageService::setSecureStoreForTesting(std::make_shared<storage::MemorySecureStore>());
    await(StorageService::init(QDir(dir.path()).filePath(QStringLiteral("preferences.ini"))));

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nSigned-in user with a 5 MB picture (two copies kept):\n");
    reporter.printRatio("save, picture already kept / bare 5 MB write", "BM_saveSignedInUser",
                        "BM_bareWriteOfThePicture");
    reporter.printRatio("save, picture hashed again / bare 5 MB write",
                        "BM_saveSignedInUserWithPictureFromElsewhere", "BM_bareWriteOfThePicture");
    reporter.printRatio("earlier inline form save / bare 5 MB write", "BM_inlineFormSave",
                        "BM_bareWriteOfThePicture");
    reporter.printRatio("read user and profiles / bare 5 MB read", "BM_readSignedInUserAndProfiles",
                        "BM_bareReadOfThePicture");
    QFile preferences(QDir(dir.path()).filePath(QStringLiteral("preferences.ini")));
    std::printf("  preferences file: %lld bytes\n", static_cast<long long>(preferences.size()));
    StorageService::resetForTesting();
    return 0;
}
