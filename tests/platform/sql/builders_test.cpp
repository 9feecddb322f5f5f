/*
 * Tests the SQL builders. The table test turns each Select, Insert and Update into a statement,
 * then compares its text character for character and its bound values in order. The file tests
 * then run builder statements against a database file through the SqlTest fixture's job, which
 * hands a Connection to a lambda and returns the lambda's result. Together they check that every
 * value becomes a ? placeholder (limits and the operands of IN and BETWEEN included), that every
 * name is double-quoted with inner quotes doubled, that selected columns are named table.column,
 * and that an upsert rewrites only the columns it carries. The last test checks how forEachIdSlice
 * cuts a list into runs.
 */
#include "platform/sql/builders.h"
#include "platform/sql/id_slices.h"
#include "sql_fixture.h"

#include <numeric>

using namespace quelmo;
using sql::Connection;
using sql::Expr;
using sql::Value;

TEST(SqlBuilders, statementsBindEveryValueAndQuoteEveryName)
{
    // One builder, the exact SQL text it must render and the values it must bind, listed in
    // placeholder order.
    struct Case
    {
        sql::Statement statement;
        const char *sql;
        std::vector<Value> params;
    };
    // Reused by several cases; a column built from a bare name renders as "floor" with no table
    // prefix.
    const Expr floor = Expr::column(QStringLiteral("floor"));
    // Worked example, second case: IN binds 1, 3; BETWEEN binds 5, 6; HAVING binds 1; limit(5, 10)
    // renders LIMIT ? OFFSET ? and binds 5, 10, giving {1, 3, 5, 6, 1, 5, 10}. An upsert whose
    // only column is the conflict key has nothing to update, so it renders DO NOTHING.
    const Case cases[] = {
        {sql::Select(QStringLiteral("rooms"))
             .where(floor.eq(2) && Expr::column(QStringLiteral("deleted_at")).isNull())
             .orderBy(Expr::column(QStringLiteral("number")), sql::Order::Descending)
             .limit(10),
         R"(SELECT * FROM "rooms" WHERE (("floor" = ?) AND ("deleted_at" IS NULL)) ORDER BY "number" DESC LIMIT ?)",
         {2, 10}},
        {sql::Select(QStringLiteral("rooms"), QStringLiteral("r"))
             .columns(QStringLiteral("r"), {QStringLiteral("id")})
             .column(sql::countAll(), QStringLiteral("n"))
             .leftJoin(QStringLiteral("hotels"),
                       Expr::column(QStringLiteral("hotels"), QStringLiteral("id"))
                           .eq(Expr::column(QStringLiteral("r"), QStringLiteral("hotel_id"))))
             .where(floor.in({1, 3}) || floor.between(5, 6))
             .groupBy(Expr::column(QStringLiteral("r"), QStringLiteral("id")))
             .having(sql::countAll().gt(1))
             .limit(5, 10),
         R"(SELECT "r"."id" AS "r.id", COUNT(*) AS "n" FROM "rooms" "r" LEFT JOIN "hotels" ON ("hotels"."id" = "r"."hotel_id"))"
         R"( WHERE (("floor" IN (?, ?)) OR ("floor" BETWEEN ? AND ?)) GROUP BY "r"."id" HAVING (COUNT(*) > ?) LIMIT ? OFFSET ?)",
         {1, 3, 5, 6, 1, 5, 10}},
        // A limit of -1 is SQLite's "no limit", still written: it keeps a subquery whole.
        {sql::Select(QStringLiteral("rooms")).limit(-1), R"(SELECT * FROM "rooms" LIMIT ?)", {-1}},
        {sql::Insert(QStringLiteral("rooms"))
             .value(QStringLiteral("id"), "r1")
             .value(QStringLiteral("number"), "101"),
         R"(INSERT INTO "rooms" ("id", "number") VALUES (?, ?))",
         {"r1", "101"}},
        {sql::Insert(QStringLiteral("rooms"))
             .values({{QStringLiteral("id"), "r1"}, {QStringLiteral("floor"), 2}})
             .onConflictUpdate({QStringLiteral("id")})
             .returning(),
         R"(INSERT INTO "rooms" ("id", "floor") VALUES (?, ?) ON CONFLICT ("id") DO UPDATE SET "floor" = "excluded"."floor" RETURNING *)",
         {"r1", 2}},
        {sql::Insert(QStringLiteral("rooms"))
             .value(QStringLiteral("id"), "r1")
             .onConflictUpdate({QStringLiteral("id")}),
         R"(INSERT INTO "rooms" ("id") VALUES (?) ON CONFLICT ("id") DO NOTHING)",
         {"r1"}},
        {sql::Update(QStringLiteral("rooms"))
             .set(QStringLiteral("number"), "1\"; DROP TABLE rooms; --")
             .setExpr(QStringLiteral("floor"), Expr::raw(QStringLiteral("\"floor\" + ?"), {1}))
             .where(Expr::column(QStringLiteral("id")).eq("r1")),
         R"(UPDATE "rooms" SET "number" = ?, "floor" = "floor" + ? WHERE ("id" = ?))",
         {"1\"; DROP TABLE rooms; --", 1, "r1"}},
        {sql::Update(QStringLiteral("rooms")).where(floor.eq(1)), "", {}},
        {sql::Select(QStringLiteral("we\"ird")).where(!Expr::column(QStringLiteral("a b")).like("%x%")),
         R"(SELECT * FROM "we""ird" WHERE (NOT ("a b" LIKE ?)))",
         {"%x%"}},
    };
    for (const Case &c : cases) {
        // An Update with no set call renders empty text and binds nothing; the file test below
        // shows that executing it changes 0 rows.
        EXPECT_EQ(c.statement.sql.toStdString(), std::string(c.sql));
        // Values follow placeholder order. In the Update case the raw expression's 1 sits between
        // the set value and the id in the where clause.
        EXPECT_EQ(c.statement.params, c.params) << c.sql;
    }
    // tables() lists each table name once, in first-use order: joining rooms again under the alias
    // other adds no second entry.
    EXPECT_EQ(sql::Select(QStringLiteral("rooms"))
                  .join(QStringLiteral("hotels"), Expr::raw(QStringLiteral("1")))
                  .leftJoin(QStringLiteral("rooms"), Expr::raw(QStringLiteral("1")), QStringLiteral("other"))
                  .tables(),
              (QStringList{QStringLiteral("rooms"), QStringLiteral("hotels")}));
    // An empty identifier, and a function name holding a parenthesis, semicolon and space, are
    // refused by throwing instead of being written into the text.
    EXPECT_THROW(sql::quoteIdentifier(QString()), std::invalid_argument);
    EXPECT_THROW(Expr::call(QStringLiteral("x); DROP"), {}), std::invalid_argument);
}

using SqlBuildersOnFile = test::SqlTest;

TEST_F(SqlBuildersOnFile, joinedSelectNamesColumnsByTableAndLeavesMissingOnesNull)
{
    const auto rows = job([](Connection &c) {
        c.execute(sql::Insert(QStringLiteral("hotels"))
                      .values({{QStringLiteral("id"), "h1"}, {QStringLiteral("name"), "Azur"}}));
        c.execute(sql::Insert(QStringLiteral("rooms"))
                      .values({{QStringLiteral("id"), "r1"},
                               {QStringLiteral("number"), "101"},
                               {QStringLiteral("hotel_id"), "h1"}}));
        // r2 points at hotel "none", which no hotel row has, so the left join leaves its hotels
        // columns NULL.
        c.execute(sql::Insert(QStringLiteral("rooms"))
                      .values({{QStringLiteral("id"), "r2"},
                               {QStringLiteral("number"), "102"},
                               {QStringLiteral("hotel_id"), "none"}}));
        // Each column is named by table and column, so the id of rooms and the id of hotels read
        // back as rooms.id and hotels.id.
        return c.select(
            sql::Select(QStringLiteral("rooms"))
                .columns(QStringLiteral("rooms"), {QStringLiteral("id"), QStringLiteral("number")})
                .columns(QStringLiteral("hotels"), {QStringLiteral("id"), QStringLiteral("name")})
                .leftJoin(QStringLiteral("hotels"),
                          Expr::column(QStringLiteral("hotels"), QStringLiteral("id"))
                              .eq(Expr::column(QStringLiteral("rooms"), QStringLiteral("hotel_id"))))
                .orderBy(Expr::column(QStringLiteral("rooms"), QStringLiteral("number"))));
    });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].columns(), rows[1].columns()); // one shared name index
    EXPECT_EQ(rows[0][QStringLiteral("rooms.id")].toText(), QStringLiteral("r1"));
    EXPECT_EQ(rows[0][QStringLiteral("hotels.name")].toText(), QStringLiteral("Azur"));
    EXPECT_EQ(rows[1][QStringLiteral("rooms.number")].toText(), QStringLiteral("102"));
    EXPECT_TRUE(rows[1][QStringLiteral("hotels.id")].isNull());
    // A name absent from the result reads as NULL rather than failing; contains() tells the two
    // cases apart, and a plain id is absent because every column carries its table prefix.
    EXPECT_TRUE(rows[1][QStringLiteral("not.there")].isNull());
    EXPECT_FALSE(rows[1].contains(QStringLiteral("id")));
}

TEST_F(SqlBuildersOnFile, upsertWritesCarriedColumnsAndKeepsTheOthers)
{
    const auto [inserted, updated] = job([](Connection &c) {
        auto inserted =
            c.selectOne(sql::Insert(QStringLiteral("rooms"))
                            .values({{QStringLiteral("id"), "r1"}, {QStringLiteral("number"), "101"}})
                            .returning());
        // Conflicts with r1 on id, so number and floor are overwritten in place and floor becomes
        // 4.
        c.execute(sql::Insert(QStringLiteral("rooms"))
                      .values({{QStringLiteral("id"), "r1"},
                               {QStringLiteral("number"), "101"},
                               {QStringLiteral("floor"), 4}})
                      .onConflictUpdate({QStringLiteral("id")}));
        // hotel_id is not carried: the stored value stays.
        c.execute(sql::Update(QStringLiteral("rooms")).set(QStringLiteral("hotel_id"), "h1"));
        // Carries only id and number: number becomes 201, while floor 4 and hotel_id h1 stay as
        // stored.
        c.execute(sql::Insert(QStringLiteral("rooms"))
                      .values({{QStringLiteral("id"), "r1"}, {QStringLiteral("number"), "201"}})
                      .onConflictUpdate({QStringLiteral("id")}));
        return std::pair(*inserted, *c.selectOne(sql::Select(QStringLiteral("rooms"))));
    });
    // RETURNING gives the stored row, defaults included.
    EXPECT_EQ(inserted[QStringLiteral("floor")].toInt64(), 0);
    EXPECT_EQ(updated[QStringLiteral("number")].toText(), QStringLiteral("201"));
    EXPECT_EQ(updated[QStringLiteral("floor")].toInt64(), 4);
    EXPECT_EQ(updated[QStringLiteral("hotel_id")].toText(), QStringLiteral("h1"));
    // Both upserts updated r1 in place, so one row remains.
    EXPECT_EQ(count(QStringLiteral("rooms")), 1);
}

TEST_F(SqlBuildersOnFile, aggregatesAndHostileTextStayData)
{
    // Quotes, a semicolon and a comment marker; bound as a value, the text is stored exactly as
    // written.
    const QString hostile = QStringLiteral("x'); DROP TABLE rooms; --");
    const auto rows = job([hostile](Connection &c) {
        // Rows 0 to 3 on floors 0, 1, 0, 1, with numbers hostile + "0" through hostile + "3".
        for (int i = 0; i < 4; ++i) {
            c.execute(sql::Insert(QStringLiteral("rooms"))
                          .values({{QStringLiteral("id"), QString::number(i)},
                                   {QStringLiteral("number"), hostile + QString::number(i)},
                                   {QStringLiteral("floor"), i % 2}}));
        }
        EXPECT_EQ(c.execute(sql::Update(QStringLiteral("rooms"))), 0); // nothing set: nothing runs
        // The LIKE pattern is the same text plus %, so all four rows match. Grouping by floor
        // gives two groups of two, and MAX(number) on floor 1 is hostile + "3".
        return c.select(
            sql::Select(QStringLiteral("rooms"))
                .column(Expr::column(QStringLiteral("floor")))
                .column(sql::countAll(), QStringLiteral("n"))
                .column(sql::aggregate(sql::Aggregate::Max, Expr::column(QStringLiteral("number"))),
                        QStringLiteral("last"))
                .where(Expr::column(QStringLiteral("number")).like(hostile + QLatin1Char('%')))
                .groupBy(Expr::column(QStringLiteral("floor")))
                .orderBy(Expr::column(QStringLiteral("floor"))));
    });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][QStringLiteral("floor")].toInt64(), 1);
    EXPECT_EQ(rows[1][QStringLiteral("n")].toInt64(), 2);
    EXPECT_EQ(rows[1][QStringLiteral("last")].toText(), hostile + QStringLiteral("3"));
    // All four rows still exist, so none of the stored text ran as a statement.
    EXPECT_EQ(count(QStringLiteral("rooms")), 4);
}

TEST(SqlIdSlices, aListGoesInRunsOfAtMostFiveHundredInItsOrder)
{
    struct Case
    {
        qsizetype size;
        QList<qsizetype> slices;
    };
    // Sizes around the run length of 500: 501 gives a full run and then 1, 1250 gives 500, 500,
    // 250, and 0 never calls the callback.
    const Case cases[] = {{0, {}}, {1, {1}}, {500, {500}}, {501, {500, 1}}, {1250, {500, 500, 250}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        QList<int> items(c.size);
        // Items are 0 to n-1, so seen equal to items proves order is kept with nothing repeated or
        // lost.
        std::iota(items.begin(), items.end(), 0);
        QList<qsizetype> slices;
        QList<int> seen;
        sql::forEachIdSlice(items, [&](const QList<int> &part) {
            slices.append(part.size());
            seen.append(part);
        });
        EXPECT_EQ(slices, c.slices);
        EXPECT_EQ(seen, items);
    }
}
