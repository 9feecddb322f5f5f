#pragma once

#include "ui/common/free_elsewhere.h"
#include "ui/common/row_cells.h"
#include "state/providers/app_container.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/async/paged.h"
#include "platform/state/async_value.h"
#include "base/ex_to_string.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace quelmo {

// The rows of a list of records for a view, over the looks (Paged) of a watched list: the model
// knows how many rows there are so far, keeps a few pages of them, and reads a page when the view
// shows one of its rows and does not hold it. Its memory is that of those pages, however long the
// list and however far it was scrolled. Nothing is read for rows nobody looks at: the view reads
// data() for the rows it shows only, and asks for more (fetchMore) when it is scrolled to the end
// of what is known.
//
// Each new look (after a write) brings the first page afresh; the other pages kept are read again
// when they show, so a change costs the pages on screen. RecordsModel is the part that views and
// delegates use; RecordRows<T> holds the rows.
class RecordsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordsModel)

public:
    enum class State { loading, error, rows };
    // How many pages are kept at most (the first one, the head of the look, always).
    static constexpr int keptPages = 6;

    explicit RecordsModel(QObject *parent = nullptr);

    State state() const { return m_state; }
    QString errorText() const { return m_error; }
    // Whether the rows known are the whole list.
    bool atEnd() const { return m_atEnd; }
    // How many pages were read beyond the looks' first pages (for tests).
    int pagesRead() const { return m_pagesRead; }
    // How many pages are held.
    virtual int pagesHeld() const = 0;

    // The cells of a row; empty while its page is being read.
    virtual RowCells cells(int row) const = 0;
    // The text of each cell of a row, its words joined by spaces.
    QStringList cellTexts(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: the words of the row's cells, " | " between cells.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Where the cells of a row may be made. `gui`: on the GUI thread alone, for a cells function
    // that reads more than its record (a widget, a cache of the GUI thread's). `any`: on whichever
    // thread paints the row, for one that reads only its record and what every thread may read
    // while it runs (constants, the palette, the active localisations, the local zone, QLocale).
    enum class CellsThread { gui, any };

    // The records of some rows as they were when held, to make the rows' cells on any thread:
    // nothing the model receives afterwards (pages, a new look, a reset) changes what it holds.
    class HeldRows
    {
    public:
        virtual ~HeldRows() = default;
        // The cells of the i-th row held (empty for a row whose page was being read).
        virtual RowCells cells(int i) const = 0;
    };
    // Holds the records of rows first..first + count - 1, reading ahead and asking for the pages
    // missing as cells() does; null when their cells are to be made on the GUI thread by cells().
    virtual std::unique_ptr<const HeldRows> holdRows(int first, int count) const;

Q_SIGNALS:
    // The state changed (loading, error, rows), or the rows were replaced.
    void stateChanged();

protected:
    void setLoading();
    void setError(const QString &text);
    // A new look: `headRows` rows from the top, the whole list when `complete`; the rows known
    // beyond it stay (read again when they show).
    void showLook(qsizetype headRows, bool complete);
    // The first look of another list: its rows alone.
    void resetRows(qsizetype headRows, bool complete);
    // A page arrived with `rows` rows from `first`; fewer than a full page ends the list there.
    void pageArrived(qint64 first, qsizetype rows);
    virtual void readPage(qint64 page) const = 0;
    void countRead() { ++m_pagesRead; }
    // Once a row of the last page known shows, the next page is read, so that it is there by the
    // time the view is scrolled to the end: a page read takes about as long as a few screens of
    // rows take to paint, so a view scrolled without pause never waits for its rows (a page at most
    // beyond those kept). The first page reads the next from its second half only: a first screen
    // reads nothing more.
    void readAheadOf(int row) const
    {
        const qint64 lead = m_rowCount > pageRows ? pageRows : pageRows / 2;
        if (!m_atEnd && m_state == State::rows && row >= m_rowCount - lead)
            readPage(m_rowCount / pageRows);
    }

private:
    void setRowCount(qint64 count);
    void resetTo(State state, qint64 rows, bool atEnd, const QString &error);

    State m_state = State::loading;
    QString m_error;
    qint64 m_rowCount = 0;
    bool m_atEnd = true;
    int m_pagesRead = 0;
};

template<class T>
class RecordRows final : public RecordsModel
{
public:
    using CellsOf = std::function<RowCells(const T &)>;

    // `where`: where `cellsOf` may run (on the GUI thread alone unless said).
    RecordRows(CellsOf cellsOf, CellsThread where, QObject *parent = nullptr)
        : RecordsModel(parent)
        , m_cellsOf(std::make_shared<const CellsOf>(std::move(cellsOf)))
        , m_cellsThread(where)
    {}
    explicit RecordRows(CellsOf cellsOf, QObject *parent = nullptr)
        : RecordRows(std::move(cellsOf), CellsThread::gui, parent)
    {}

    // Follows the provider's value: the spinner while it has no look yet, its error's text, or
    // its rows.
    void show(const state::AsyncValue<Paged<T>> &value)
    {
        if (value.hasError() && !value.isLoading()) {
            m_replace = false;
            setError(exToString(AppLocalizations::of(), value.error()));
            return;
        }
        const Paged<T> *look = value.valueOrNull();
        if (!look) {
            // The rows of the list before stay until the first look of the new one.
            if (!(m_replace && state() == State::rows))
                setLoading();
            return;
        }
        if (*look == m_look && state() == State::rows && !m_replace)
            return;
        m_look = *look;
        // Every page kept is now of an older look: shown still, read again when it shows.
        m_reading.clear();
        for (auto it = m_pages.begin(); it != m_pages.end();)
            it = m_replace || m_look.complete ? m_pages.erase(it) : std::next(it);
        if (std::exchange(m_replace, false))
            resetRows(m_look.head.rows.size(), m_look.complete);
        else
            showLook(m_look.head.rows.size(), m_look.complete);
    }
    // The next look is of another list (another filter): it replaces the rows, which stay shown
    // until it comes, so that typing a search does not blink the table.
    void replaceWithNextLook() { m_replace = true; }

    // Shows the looks of `provider` (a member of a paged list's family, or of a list read whole)
    // from now on, in place of those of the provider followed before.
    template<class P>
    void follow(const P &provider)
    {
        replaceWithNextLook();
        QObject *previous = m_watch;
        auto *watch =
            appContainer().watch(provider, this, [this](const typename P::Value &value) { show(value); });
        m_watch = watch;
        delete previous;
        show(watch->value());
    }
    // The same for a list read whole (a short one, such as the free rooms).
    void show(const state::AsyncValue<QList<T>> &value)
    {
        if (const QList<T> *rows = value.valueOrNull(); rows && !(value.hasError() && !value.isLoading())) {
            show(state::AsyncValue<Paged<T>>::data(Paged<T>::whole(*rows)));
            return;
        }
        if (value.hasError())
            setError(exToString(AppLocalizations::of(), value.error()));
        else
            setLoading();
    }

    // The record of a row, or null while its page is being read (asking for it).
    const T *at(int row) const
    {
        const Place place = placeOf(row);
        return place.list ? &place.list->at(place.index) : nullptr;
    }

    RowCells cells(int row) const override
    {
        readAheadOf(row);
        const T *record = at(row);
        return record ? (*m_cellsOf)(*record) : RowCells();
    }

    std::unique_ptr<const HeldRows> holdRows(int first, int count) const override
    {
        if (m_cellsThread != CellsThread::any)
            return nullptr;
        auto held = std::make_unique<Held>();
        held->cellsOf = m_cellsOf;
        held->records.reserve(size_t(std::max(0, count)));
        for (int row = first; row < first + count; ++row) {
            readAheadOf(row);
            const Place place = placeOf(row);
            if (!place.list) {
                held->records.push_back(nullptr);
                continue;
            }
            // A share of the list the record stands in (the rows of a paint span a page or two),
            // which keeps it as it is: the model never changes a list in place, it replaces it.
            if (held->lists.empty() || held->lists.back().constData() != place.list->constData())
                held->lists.push_back(*place.list);
            held->records.push_back(held->lists.back().constData() + place.index);
        }
        return held;
    }

    int pagesHeld() const override { return int(m_pages.size()) + 1; }

protected:
    void readPage(qint64 page) const override
    {
        if (m_look.complete || !m_look.reader || m_reading.contains(page))
            return;
        PageStart start{.offset = page * pageRows, .after = {}};
        // From the key of the row above when that page is of this look: as cheap at any depth.
        if (page == 1)
            start.after = m_look.head.lastKey;
        else if (const auto above = m_pages.find(page - 1);
                 above != m_pages.end() && above->second.revision == m_look.revision)
            start.after = above->second.page.lastKey;
        m_reading.insert(page, m_look.revision);
        auto *self = const_cast<RecordRows *>(this);
        fireAndForget(read(QPointer<RecordRows>(self), m_look, page, std::move(start)));
    }

private:
    struct Kept
    {
        Page<T> page;
        quint64 revision = 0;
        quint64 used = 0;
    };

    // Where the record of a row stands: a list of the model's and an index in it; no list while
    // its page is being read (asking for it). Read only through const access: a list a paint
    // shares must not be copied here by a write access.
    struct Place
    {
        const QList<T> *list = nullptr;
        qsizetype index = 0;
    };

    Place placeOf(int row) const
    {
        if (row < 0 || row >= rowCount())
            return {};
        const QList<T> &head = m_look.head.rows;
        if (m_look.complete)
            return row < head.size() ? Place{&head, row} : Place{};
        const qint64 page = row / pageRows;
        const qsizetype inPage = row % pageRows;
        if (page == 0)
            return inPage < head.size() ? Place{&head, inPage} : Place{};
        const auto it = m_pages.find(page);
        if (it == m_pages.end() || it->second.revision != m_look.revision)
            readPage(page);
        if (it == m_pages.end())
            return {};
        it->second.used = ++m_clock;
        const QList<T> &rows = it->second.page.rows;
        return inPage < rows.size() ? Place{&rows, inPage} : Place{};
    }

    // Rows held for a paint: the cells function shared, and the lists of their records.
    struct Held final : HeldRows
    {
        RowCells cells(int i) const override
        {
            const T *record = records[size_t(i)];
            return record ? (*cellsOf)(*record) : RowCells();
        }

        std::shared_ptr<const CellsOf> cellsOf;
        std::vector<QList<T>> lists;
        std::vector<const T *> records;
    };

    static QCoro::Task<void> read(QPointer<RecordRows> self, Paged<T> look, qint64 page, PageStart start)
    {
        // Named: g++ 12 destroys a temporary made inside co_await twice.
        QCoro::Task<Page<T>> reading = look.page(std::move(start), pageRows);
        Page<T> rows = co_await std::move(reading);
        if (!self || self->m_look.revision != look.revision || self->m_reading.value(page) != look.revision)
            co_return;
        self->m_reading.remove(page);
        self->countRead();
        const qsizetype count = rows.rows.size();
        std::vector<Page<T>> dropped;
        if (const auto replaced = self->m_pages.find(page); replaced != self->m_pages.end())
            dropped.push_back(std::move(replaced->second.page));
        self->m_pages[page] =
            Kept{.page = std::move(rows), .revision = look.revision, .used = ++self->m_clock};
        self->dropOldest(dropped);
        self->pageArrived(page * pageRows, count);
        // Pages past a shortened end show nothing any more.
        const qint64 pastEnd = (self->rowCount() + pageRows - 1) / pageRows;
        for (auto it = self->m_pages.lower_bound(std::max<qint64>(pastEnd, 1)); it != self->m_pages.end();) {
            dropped.push_back(std::move(it->second.page));
            it = self->m_pages.erase(it);
        }
        freeElsewhere(std::move(dropped));
    }

    void dropOldest(std::vector<Page<T>> &dropped)
    {
        while (int(m_pages.size()) + 1 > keptPages) {
            auto oldest = m_pages.begin();
            for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
                if (it->second.used < oldest->second.used)
                    oldest = it;
            dropped.push_back(std::move(oldest->second.page));
            m_pages.erase(oldest);
        }
    }

    std::shared_ptr<const CellsOf> m_cellsOf;
    CellsThread m_cellsThread;
    Paged<T> m_look;
    mutable std::map<qint64, Kept> m_pages;
    // The pages being read, with the revision of the look they are read for.
    mutable QHash<qint64, quint64> m_reading;
    mutable quint64 m_clock = 0;
    bool m_replace = false;
    QObject *m_watch = nullptr;
};

} // namespace quelmo
