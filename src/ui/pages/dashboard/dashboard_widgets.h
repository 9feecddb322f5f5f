#pragma once

#include "ui/pages/dashboard/dashboard_series.h"
#include "base/helpers.h"

#include <QFont>
#include <QStackedWidget>
#include <QWidget>

#include <exception>
#include <optional>
#include <functional>

class QCategoryAxis;
class QVBoxLayout;
class QChart;
class QChartView;
class QIcon;
class QLabel;
class QLayout;

namespace quelmo {

class CustomContainer;
class SelectButton;

// The dashboard cards' shared parts.

// A dashboard card: the screens' padded card (`color` as its fill, white when absent; its border
// shown), filling this widget, with its column of content.
class CardFrame : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardFrame)

public:
    explicit CardFrame(std::optional<QColor> color = {}, QWidget *parent = nullptr);

    CustomContainer *card() const { return m_card; }
    QVBoxLayout *column() const;
    void addWidget(QWidget *widget, int stretch = 0);

private:
    CustomContainer *m_card;
};

// "Week" / "Month": the switch between the two views of a chart card. The chosen view's button is
// the selected one; pressing either one chooses its view (the chosen one again changes nothing).
class ViewSwitch final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewSwitch)

public:
    explicit ViewSwitch(QWidget *parent = nullptr);

    ChartView view() const { return m_view; }
    void setView(ChartView view);
    SelectButton *weekButton() const { return m_week; }
    SelectButton *monthButton() const { return m_month; }

Q_SIGNALS:
    void viewChosen(ChartView view);

private:
    ChartView m_view = ChartView::week;
    SelectButton *m_week;
    SelectButton *m_month;
};

class BottomLabels;

// A card with a chart of the current week or year: its title and the view switch above; the
// chart's bottom axis labels the days or months. Derived cards watch their providers in
// watchPeriods() and draw in refresh(), and call rebind() at the end of their constructor.
class ChartCard : public CardFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartCard)

public:
    ChartView view() const;
    void setView(ChartView view);
    ViewSwitch *viewSwitch() const { return m_switch; }

    // Follows the periods of the current week and year again (after midnight).
    void rebind();

    QChart *chart() const { return m_chart; }
    // The bottom labels as drawn.
    QStringList bottomLabelsShown() const;

protected:
    ChartCard(const QString &title, QWidget *parent);

    // Watches, with `owner`, what refresh() reads for week() and year(); called again when the
    // view changes.
    virtual void watchPeriods(QObject *owner) = 0;
    virtual void refresh() = 0;

    // The chart's view, 200 px high, at the bottom of the card.
    QChartView *addChartView();
    const Period &week() const { return m_week; }
    const Period &year() const { return m_year; }

    QChart *m_chart;
    QCategoryAxis *m_xAxis;
    BottomLabels *m_bottomLabels;

private:
    ViewSwitch *m_switch;
    QObject *m_watches = nullptr;
    Period m_week;
    Period m_year;
};

// A part of a card that follows one provider of its own: the spinner while it first loads, the
// error's text when it fails, its content otherwise. The content's parts are made under content(),
// the section being under its card already: a part made elsewhere and placed after would be
// styled again, with all it holds, as it is placed.
class WatchedSection final : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchedSection)

public:
    explicit WatchedSection(QWidget *parent);

    QWidget *content() const { return m_content; }

    enum class Shown { loading, error, content };
    Shown shown() const;
    QString errorText() const;

    void showLoading();
    void showError(std::exception_ptr error);
    void showContent();

    // One of the three for an asynchronous value; onData(value) fills the content first.
    template<class V, class F>
    void show(const V &value, F &&onData)
    {
        value.when(
            [&](const auto &data) {
                onData(data);
                showContent();
            },
            [this](std::exception_ptr error) { showError(error); }, [this] { showLoading(); });
    }

private:
    QWidget *m_loading;
    QLabel *m_error;
    QWidget *m_content;
};

// A card's title text.
QLabel *cardTitle(const QString &text, QFont::Weight weight, QWidget *parent = nullptr);

// A white "+" `size` pixels across, on a disc of `disc` when given.
QIcon plusIcon(int size, std::optional<QColor> disc, qreal stroke);

// Empties a column of rows (deleting their widgets) to fill it again.
void clearRows(QLayout *rows);
// The texts of each row widget of the column (its one-line labels, top to bottom, left to right).
QList<QStringList> rowTexts(const QLayout *rows, const QString &rowName);

// The grey, 10 px text of the charts' axes.
QFont chartAxisFont();
QColor chartAxisColor();

// A chart for a dashboard card: no legend, no background, no margins, no animation, antialiased,
// ignoring the pointer unless told otherwise. The view owns the chart.
QChartView *dashboardChartView(QChart *chart, QWidget *parent = nullptr);

// A category axis whose labels stand on their values (not between them), in the axis style.
QCategoryAxis *valueLabelsAxis(QChart *chart, Qt::Alignment alignment);

// Replaces the axis's labels with `labels[i]` at `positions[i]`; its range becomes [min, max].
void setAxisLabels(QCategoryAxis *axis, const QStringList &labels, const QList<double> &positions, double min,
                   double max);

// The labels at x = 0, 1, 2... for the view: the current week's days or the current year's months.
QStringList bottomLabels(ChartView view);

// The bottom labels as the axis draws them: a day's name over its date; with `step` above 1, only
// every step-th month (the others blank) where the months do not fit side by side.
QStringList drawnBottomLabels(ChartView view, int step = 1);
// The step that lets the months' labels fit slots of that many pixels (1 for the week's days).
int bottomLabelStep(ChartView view, double slotPixels);

// Keeps a chart's bottom labels at x = 0, 1, 2... fitting the chart's width as it changes.
class BottomLabels final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomLabels)

public:
    BottomLabels(QChart *chart, QCategoryAxis *axis);

    // The view's labels over the range [min, max] of the axis.
    void show(ChartView view, double min, double max);
    QStringList shown() const;

private:
    void place(bool force);

    QChart *m_chart;
    QCategoryAxis *m_axis;
    ChartView m_view = ChartView::week;
    double m_min = 0;
    double m_max = 1;
    int m_step = 0;
};

} // namespace quelmo
