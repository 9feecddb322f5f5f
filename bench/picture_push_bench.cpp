// A user's picture going up: the push of one user whose picture is a 2 MB phone photo, as the
// picture was kept before it was scaled on choosing (the file's bytes unchanged), beside the same
// photo in the form it is now kept in (upright JPEG within 512 px, at most 90 KiB). The push sends
// the picture as a file part and also as one form field per byte, so the body grows about a
// hundredfold with the picture's bytes. Each push goes through SyncService::uploadBatch (read,
// form, POST, mark) to the loopback server; beside it, the same body sent with a bare
// QNetworkAccessManager POST; and the body alone, built and encoded without being sent. The body
// sizes are printed at the end. The whole push of the photo as chosen runs only with
// QUELMO_BENCH_SLOW_PUSH set: it takes more than ten minutes against this one-thread server.

#include "data/dao/user_dao.h"
#include "platform/clock.h"
#include "data/database/app_database.h"
#include "data/local_storage/storage_service.h"
#include "platform/storage/memory_secure_store.h"
#include "state/http.h"
#include "state/services/sync_records.h"
#include "state/services/sync_service.h"
#include "ui/common/picture_file.h"

#include "support/loopback_server.h"

#include <QApplication>
#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

using namespace quelmo;

namespace {

test::LoopbackServer *s_server = nullptr;
QByteArray s_bearer;
QByteArray s_photo;  // as chosen
QByteArray s_stored; // as kept
std::map<std::string, qint64> s_bodyBytes;
std::map<std::string, qint64> s_formBytes;
std::map<std::string, QByteArray> s_bodies;
std::map<std::string, QByteArray> s_contentTypes;

template<class T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// A photo of about 2 MB: fine detail that JPEG keeps at high quality, as a phone's photo has.
QByteArray phonePhoto()
{
    QImage image(2400, 1800, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 31 + y * 17) % 256, (x * y / 7) % 256, ((x / 3) ^ (y / 5)) % 256);
    }
    QByteArray bytes;
    for (int quality = 95; quality > 20; quality -= 5) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", quality);
        if (bytes.size() <= maxUserPictureBytes)
            break;
    }
    return bytes;
}

const QString s_userId = QStringLiteral("bench-user"); // the acting user of the journal
const QString s_email = QStringLiteral("awa@hotel.bench");

void storeUserWith(const QByteArray &picture)
{
    const std::optional<UserModel> user = await(UserDao::getUserByEmail(s_email));
    if (!user)
        throw std::runtime_error("the bench user is missing");
    UserCopy change;
    change.bytes = picture;
    await(UserDao::updateUser(user->copyWith(change), s_userId));
}

void pushOurs(benchmark::State &state, const QByteArray &picture, const std::string &name)
{
    for (auto _ : state) {
        state.PauseTiming();
        storeUserWith(picture);
        s_server->clearRequests();
        state.ResumeTiming();
        if (await(SyncService::uploadBatch(QStringLiteral("users"))) != 1)
            state.SkipWithError("the user did not go up");
    }
    const QList<test::ReceivedRequest> sent = s_server->requestsTo(QStringLiteral("users/createSync"));
    if (!sent.isEmpty()) {
        s_bodyBytes[name] = sent.back().body.size();
        s_bodies[name] = sent.back().body;
        s_contentTypes[name] = sent.back().header("content-type").value_or(QByteArray());
    }
}

// The push's body alone, built and encoded as the push builds it, without sending it.
void formOurs(benchmark::State &state, const QByteArray &picture, const std::string &name)
{
    storeUserWith(picture);
    const std::optional<UserModel> user = await(UserDao::getUserByEmail(s_email));
    const QList<UserModel> rows{*user};
    qint64 size = 0;
    for (auto _ : state) {
        const net::MultipartForm form =
            multipartPushForm(rows, {&userPicture, QStringLiteral("user_image_")}, currentDateTime());
        size = net::encodeMultipart(form).body.size();
    }
    s_formBytes[name] = size;
}

void pushBare(benchmark::State &state, const std::string &name)
{
    static QNetworkAccessManager network;
    const auto body = s_bodies.find(name);
    if (body == s_bodies.end()) {
        state.SkipWithError("run the push of ours first");
        return;
    }
    for (auto _ : state) {
        QNetworkRequest request(QUrl(s_server->baseUrl() + QStringLiteral("users/createSync")));
        request.setRawHeader("authorization", s_bearer);
        request.setRawHeader("Content-type", s_contentTypes[name]);
        QNetworkReply *reply = network.post(request, body->second);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        if (reply->error() != QNetworkReply::NoError)
            state.SkipWithError("the bare push failed");
        reply->deleteLater();
    }
}

class SummaryReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (!run.error_occurred) {
                // "user_picture_form/as_kept/iterations:1/real_time" is kept as "user_picture_form/as_kept".
                std::string name = run.benchmark_name();
                name = name.substr(0, name.find("/iterations:"));
                m_ms[name] = run.GetAdjustedRealTime();
            }
        }
    }
    void summary() const
    {
        std::printf("\nPicture: %lld bytes as chosen, %lld bytes as kept\n", qint64(s_photo.size()),
                    qint64(s_stored.size()));
        for (const char *name : {"as_chosen", "as_kept"}) {
            const auto form = m_ms.find(std::string("user_picture_form/") + name);
            const auto formSize = s_formBytes.find(name);
            if (form != m_ms.end() && formSize != s_formBytes.end())
                std::printf("  body of the push, picture %-9s %10.2f MB, built and encoded in %9.1f ms\n",
                            name, double(formSize->second) / 1e6, form->second);
            const std::string ours = std::string("user_picture_push/") + name + "/ours";
            const std::string bare = std::string("user_picture_push/") + name + "/bare";
            const auto o = m_ms.find(ours);
            const auto b = m_ms.find(bare);
            const auto size = s_bodyBytes.find(name);
            if (o == m_ms.end() || b == m_ms.end() || size == s_bodyBytes.end())
                continue;
            std::printf("  push, picture %-9s body %10.2f MB, %9.1f ms vs bare %9.1f ms = %.2fx\n", name,
                        double(size->second) / 1e6, o->second, b->second, o->second / b->second);
        }
    }

private:
    std::map<std::string, double> m_ms;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    test::LoopbackServer server;
    if (!server.start())
        return 1;
    s_server = &server;
    const auto tokens = server.issueTokens(s_userId);
    s_bearer = "Bearer " + tokens.accessToken.toUtf8();

    AppDatabase::resetForTesting(dir.path());
    StorageService::setSecureStoreForTesting(std::make_shared<storage::MemorySecureStore>());
    await(StorageService::init(dir.filePath(QStringLiteral("preferences.ini"))));
    await(StorageService::saveApiTokens(tokens.accessToken, tokens.refreshToken));
    await(Http::init({.baseUrl = server.baseUrl()}));
    await(UserDao::insertUser(UserModel{.name = QStringLiteral("Awa Ndiaye"),
                                        .role = UserRole::reception,
                                        .email = s_email,
                                        .password = QStringLiteral("$2a$04$bench"),
                                        .isActive = true,
                                        .hotelId = QStringLiteral("bench-hotel")},
                              s_userId));

    s_photo = phonePhoto();
    s_stored = storedPicture(s_photo, userPictureKeep);

    auto ms = [](benchmark::internal::Benchmark *b) {
        return b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    };
    ms(benchmark::RegisterBenchmark("user_picture_form/as_kept",
                                    [](benchmark::State &s) { formOurs(s, s_stored, "as_kept"); }));
    ms(benchmark::RegisterBenchmark("user_picture_form/as_chosen",
                                    [](benchmark::State &s) { formOurs(s, s_photo, "as_chosen"); }));
    ms(benchmark::RegisterBenchmark("user_picture_push/as_kept/ours",
                                    [](benchmark::State &s) { pushOurs(s, s_stored, "as_kept"); }));
    ms(benchmark::RegisterBenchmark("user_picture_push/as_kept/bare",
                                    [](benchmark::State &s) { pushBare(s, "as_kept"); }));
    // The whole push of the photo as chosen (about 200 MB of form fields) takes more than ten
    // minutes against this one-thread server: it runs only when asked for.
    if (qEnvironmentVariableIsSet("QUELMO_BENCH_SLOW_PUSH")) {
        ms(benchmark::RegisterBenchmark("user_picture_push/as_chosen/ours",
                                        [](benchmark::State &s) { pushOurs(s, s_photo, "as_chosen"); }));
        ms(benchmark::RegisterBenchmark("user_picture_push/as_chosen/bare",
                                        [](benchmark::State &s) { pushBare(s, "as_chosen"); }));
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summary();

    Http::resetForTesting();
    StorageService::resetForTesting();
    benchmark::Shutdown();
    return 0;
}
