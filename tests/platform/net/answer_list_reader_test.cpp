#include "platform/net/answer_list_reader.h"

#include "platform/files/unnamed_file.h"
#include "platform/net/answer_file.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace quelmo;
using Reader = net::AnswerListReader;

namespace {

std::unique_ptr<net::AnswerFile> answerOf(const QByteArray &bytes)
{
    std::unique_ptr<QFile> file = files::createUnnamedFile(QDir::tempPath(), QStringLiteral("answer-test-"));
    EXPECT_TRUE(file);
    EXPECT_EQ(file->write(bytes), bytes.size());
    EXPECT_TRUE(file->flush());
    return std::make_unique<net::AnswerFile>(std::move(file), bytes.size());
}

QList<QByteArray> elementsOf(const QByteArray &bytes)
{
    const std::unique_ptr<net::AnswerFile> file = answerOf(bytes);
    Reader reader(*file, QStringLiteral("result"));
    QList<QByteArray> elements;
    while (const std::optional<QByteArray> element = reader.next())
        elements.append(QByteArray(element->constData(), element->size()));
    return elements;
}

} // namespace

// The list's elements come as they stand in the file, whatever brackets and escaped quotes their
// texts hold and whatever keys come before and after the list, also where an element runs across
// the parts the file is read in and an escape falls on the edge of one.
TEST(AnswerListReader, givesEachElementOfTheListAsItStandsInTheFile)
{
    EXPECT_EQ(
        elementsOf(
            R"( {"pad":"x]}\"","result" : [ {"a":"b\"]}"} , {"n":[1,{"c":2}]},3,"t",null ],"after":{"k":[1]}} )"),
        (QList<QByteArray>{R"({"a":"b\"]}"})", R"({"n":[1,{"c":2}]})", "3", R"("t")", "null"}));
    EXPECT_EQ(elementsOf(R"({"result":[]})"), QList<QByteArray>());

    const QByteArray escapes = QByteArray(R"(\")").repeated(600 * 1024); // 1.2 MB, across a read
    for (const int padding : {0, 1}) {
        SCOPED_TRACE(padding);
        const QByteArray big = R"({"s":")" + QByteArray(padding, 'p') + escapes + R"("})";
        EXPECT_EQ(elementsOf(R"({"result":[)" + big + R"(,{"i":2}]})"),
                  (QList<QByteArray>{big, R"({"i":2})"}));
    }
}

// An answer that is not an object holding a list under the key is refused, also when the fault
// comes after elements were given (the caller rolls those back).
TEST(AnswerListReader, refusesAnAnswerThatIsNotAnObjectWithTheList)
{
    for (const QByteArray &bytes :
         {QByteArray("[1,2]"), QByteArray(R"({"rows":[]})"), QByteArray(R"({"result":{}})"),
          QByteArray(R"({"result":[{"a":1},{"b")"), QByteArray(R"({"result":[1] x)"),
          QByteArray(R"({"result":[1]} x)"), QByteArray()}) {
        SCOPED_TRACE(bytes.toStdString());
        EXPECT_THROW(elementsOf(bytes), Reader::AnswerShapeError);
    }
}
