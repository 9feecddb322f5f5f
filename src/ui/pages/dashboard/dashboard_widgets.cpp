/*
 * Builds the parts the dashboard cards share: a framed card, a week/month switch, a base for chart
 * cards, a stacked section that follows an asynchronous value, and the chart and axis helpers. A
 * ChartCard makes its chart and bottom axis. Each rebind drops the previous watches' owner, reads
 * the current week and year, lets the derived card watch again, then redraws. BottomLabels listens
 * to the chart's plot area and chooses how many month labels to leave blank so that the rest fit.
 * setAxisLabels leaves the axis untouched when nothing changed, so the chart is not laid out again
 * for nothing.
 */
#include "ui/pages/dashboard/dashboard_widgets.h"

#include "ui/common/custom_container.h"
#include "ui/common/elided_label.h"
#include "ui/common/loading.h"
#include "ui/common/select_button.h"
#include "ui/common/text_style.h"
#include "ui/common/wrapped_label.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "base/ex_to_string.h"
#include "base/helpers.h"

#include <algorithm>

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QGraphicsScene>
#include <QVBoxLayout>

namespace quelmo {

CardFrame::CardFrame(std::optional<QColor> color, QWidget *parent)
    : QWidget(parent)
    , m_card(new CustomContainer(std::move(color), true, this))
{
    auto *layout = new QVBoxLayout(this);
    // Without margins, the card fills the frame edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
}

QVBoxLayout *CardFrame::column() const
{
    return m_card->column();
}

void CardFrame::addWidget(QWidget *widget, int stretch)
{
    m_card->addWidget(widget, stretch);
}

ViewSwitch::ViewSwitch(QWidget *parent)
    : QWidget(parent)
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The week button starts selected, matching m_view's initial week.
    m_week = selectButton(
        loc.pick(u"Semaine", u"Week"), true, [this] { setView(ChartView::week); }, this);
    m_month = selectButton(
        loc.pick(u"Mois", u"Month"), false, [this] { setView(ChartView::month); }, this);
    m_week->setObjectName(QStringLiteral("weekButton"));
    m_month->setObjectName(QStringLiteral("monthButton"));
    row->addWidget(m_week);
    row->addWidget(m_month);
}

void ViewSwitch::setView(ChartView view)
{
    // The buttons are set even when the view is unchanged, so their selection always matches
    // m_view; only a real change emits viewChosen.
    m_week->setSelected(view == ChartView::week);
    m_month->setSelected(view == ChartView::month);
    if (view == m_view)
        return;
    m_view = view;
    Q_EMIT viewChosen(view);
}

ChartCard::ChartCard(const QString &title, QWidget *parent)
    : CardFrame(UIData::withOpacity(QColor(0xEE, 0xF3, 0xF9), 0.5), parent)
    , m_chart(new QChart)
    , m_switch(new ViewSwitch(card()))
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(cardTitle(title, QFont::DemiBold, card()));
    header->addStretch(1);
    header->addWidget(m_switch);
    column()->addLayout(header);
    column()->addSpacing(20);
    m_xAxis = valueLabelsAxis(m_chart, Qt::AlignBottom);
    // BottomLabels is parented to the chart, so it goes with it.
    m_bottomLabels = new BottomLabels(m_chart, m_xAxis);
    // A card may follow the shown view's figures only: it follows them anew.
    connect(m_switch, &ViewSwitch::viewChosen, this, [this] { rebind(); });
}

ChartView ChartCard::view() const
{
    return m_switch->view();
}

void ChartCard::setView(ChartView view)
{
    m_switch->setView(view);
}

void ChartCard::rebind()
{
    // Deleting the old owner drops every watch made with it before the new ones start; the first
    // time it is null, and deleting null does nothing.
    delete m_watches;
    m_watches = new QObject(this);
    // The periods are read afresh, so a rebind after midnight moves on to the new week and year.
    m_week = getCurrentWeek();
    m_year = getCurrentMonth();
    // watchPeriods runs before refresh, so refresh reads what is now being watched.
    watchPeriods(m_watches);
    refresh();
}

QStringList ChartCard::bottomLabelsShown() const
{
    return m_bottomLabels->shown();
}

QChartView *ChartCard::addChartView()
{
    QChartView *view = dashboardChartView(m_chart, card());
    view->setFixedHeight(200);
    addWidget(view);
    return view;
}

WatchedSection::WatchedSection(QWidget *parent)
    : QStackedWidget(parent)
    , m_loading(customLoading(this))
    , m_error(new WrappedLabel({}, this))
    , m_content(new QWidget(this))
{
    // Plain text keeps an error's message from being read as markup.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setObjectName(QStringLiteral("sectionError"));
    setTextStyle(m_error, {.color = UIData::colors().danger, .size = UIData::sizes().small});
    // The spinner is added first, so it is the page the stack starts on.
    addWidget(m_loading);
    addWidget(m_error);
    addWidget(m_content);
}

WatchedSection::Shown WatchedSection::shown() const
{
    if (currentWidget() == m_content)
        return Shown::content;
    // Anything other than the content or the error counts as loading.
    return currentWidget() == m_error ? Shown::error : Shown::loading;
}

QString WatchedSection::errorText() const
{
    // Empty unless the error page is showing, even though the label keeps its last text.
    return shown() == Shown::error ? m_error->text() : QString();
}

void WatchedSection::showLoading()
{
    setCurrentWidget(m_loading);
}

void WatchedSection::showError(std::exception_ptr error)
{
    m_error->setText(exToString(AppLocalizations::of(), error));
    setCurrentWidget(m_error);
}

void WatchedSection::showContent()
{
    setCurrentWidget(m_content);
}

QLabel *cardTitle(const QString &text, QFont::Weight weight, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setTextFormat(Qt::PlainText);
    setTextStyle(title, {.size = 16, .weight = weight});
    return title;
}

QIcon plusIcon(int size, std::optional<QColor> disc, qreal stroke)
{
    // The pixmap is drawn at twice the size with a ratio of 2, so the icon stays sharp on dense
    // screens while painting in logical coordinates.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(2.0);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (disc) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*disc);
        painter.drawEllipse(QRectF(0, 0, size, size));
    }
    painter.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
    const qreal middle = size / 2.0;
    // The arms are shorter on a disc so that the cross stays inside it: a size of 24 gives arms of
    // 6 with a disc and 8.4 without.
    const qreal arm = size * (disc ? 0.25 : 0.35);
    painter.drawLine(QPointF(middle - arm, middle), QPointF(middle + arm, middle));
    painter.drawLine(QPointF(middle, middle - arm), QPointF(middle, middle + arm));
    return QIcon(pixmap);
}

void clearRows(QLayout *rows)
{
    // The loop takes the first item until none is left. An item that holds no widget gives null,
    // and deleting null does nothing.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QList<QStringList> rowTexts(const QLayout *rows, const QString &rowName)
{
    QList<QStringList> texts;
    for (int i = 0; i < rows->count(); ++i) {
        const QWidget *row = rows->itemAt(i)->widget();
        // Items that are not widgets, and widgets under another name, are skipped.
        if (!row || row->objectName() != rowName)
            continue;
        QStringList line;
        // Only ElidedLabel children are read; other labels in a row are left out.
        for (const ElidedLabel *label : row->findChildren<ElidedLabel *>())
            line.append(label->text());
        texts.append(line);
    }
    return texts;
}

QFont chartAxisFont()
{
    QFont font;
    // A pixel size keeps the axis text the same height whatever the screen's resolution.
    font.setPixelSize(10);
    return font;
}

QColor chartAxisColor()
{
    return UIData::colors().grey;
}

namespace {

// A chart view that takes its scene back one turn of the event loop after it first shows. A
// QGraphicsView makes its whole window paint at once whenever its scene has processed changes: a
// chart filled while its page is built would have the window paint the page there and then,
// before the figures the page has asked for arrive, and paint it all again when they do. Without
// its scene until then, the view leaves the window to paint when the figures have come.
class SceneOnShowChartView final : public QChartView
{
public:
    SceneOnShowChartView(QChart *chart, QWidget *parent)
        : QChartView(chart, parent)
        , m_scene(scene())
    {
        // The scene QChartView made is held in m_scene and detached. QPointer turns null if the
        // scene is deleted in the meantime.
        setScene(nullptr);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QChartView::showEvent(event);
        // The scene is given back through a queued call, one turn after the show. The check inside
        // the call is repeated because several shows may queue several calls, and only the first
        // should set the scene.
        if (m_scene && !scene())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_scene && !scene())
                        setScene(m_scene);
                },
                Qt::QueuedConnection);
    }

private:
    QPointer<QGraphicsScene> m_scene;
};

} // namespace

QChartView *dashboardChartView(QChart *chart, QWidget *parent)
{
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    // Room at the right for the last bottom label, which stands on the axis's end.
    chart->setMargins(QMargins(0, 6, 16, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    // Without animation, new figures appear at once rather than sliding in.
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *view = new SceneOnShowChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    // A translucent background lets the card's fill show through.
    view->setAttribute(Qt::WA_TranslucentBackground);
    return view;
}

QCategoryAxis *valueLabelsAxis(QChart *chart, Qt::Alignment alignment)
{
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setLabelsFont(chartAxisFont());
    axis->setLabelsColor(chartAxisColor());
    axis->setLineVisible(false);
    axis->setGridLineVisible(false);
    axis->setMinorGridLineVisible(false);
    axis->setTruncateLabels(false);
    chart->addAxis(axis, alignment);
    return axis;
}

void setAxisLabels(QCategoryAxis *axis, const QStringList &labels, const QList<double> &positions, double min,
                   double max)
{
    // The same labels at the same places over the same range change nothing: each label removed
    // and appended again would have the chart measure its axes and lay them out anew.
    const QStringList current = axis->categoriesLabels();
    // Only as many pairs as the shorter list holds are compared, which is also as many as the loop
    // below appends.
    const qsizetype count = std::min(labels.size(), positions.size());
    bool same =
        axis->min() == min && axis->max() == max && axis->startValue() == min && current.size() == count;
    for (qsizetype i = 0; same && i < count; ++i)
        same = current.at(i) == labels.at(i) && axis->endValue(current.at(i)) == positions.at(i);
    if (same)
        return;
    // Every old label is removed before the range changes and the new ones are appended.
    for (const QString &label : current)
        axis->remove(label);
    axis->setRange(min, max);
    axis->setStartValue(min);
    for (qsizetype i = 0; i < labels.size() && i < positions.size(); ++i)
        axis->append(labels.at(i), positions.at(i));
}

QStringList bottomLabels(ChartView view)
{
    const AppLocalizations &loc = AppLocalizations::of();
    return view == ChartView::week ? getWeeks(loc) : getMonths(loc);
}

BottomLabels::BottomLabels(QChart *chart, QCategoryAxis *axis)
    : QObject(chart)
    , m_chart(chart)
    , m_axis(axis)
{
    // Each change of the plot area calls place(false), which redraws only when the step changes.
    connect(chart, &QChart::plotAreaChanged, this, [this] { place(false); });
}

void BottomLabels::show(ChartView view, double min, double max)
{
    m_view = view;
    m_min = min;
    m_max = max;
    place(true);
}

QStringList BottomLabels::shown() const
{
    return m_axis->categoriesLabels();
}

void BottomLabels::place(bool force)
{
    const double span = m_max - m_min;
    // The pixels per unit of x: a plot area of 330 px over a span of 12 gives 27.5 px per month.
    const double slotPixels = span > 0 ? m_chart->plotArea().width() / span : 0;
    const int step = bottomLabelStep(m_view, slotPixels);
    // Only a change of step redraws: the labels' height may move the plot area, which calls back.
    if (!force && step == m_step)
        return;
    m_step = step;
    const QStringList labels = drawnBottomLabels(m_view, step);
    QList<double> positions;
    // The positions are 0, 1, 2..., the same x values as the bars' groups.
    for (qsizetype i = 0; i < labels.size(); ++i)
        positions.append(double(i));
    setAxisLabels(m_axis, labels, positions, m_min, m_max);
}

QStringList drawnBottomLabels(ChartView view, int step)
{
    QStringList drawn;
    const QStringList labels = bottomLabels(view);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // The text is escaped because a week label becomes markup once <br> is added, so
        // characters such as & or < in a name stay literal.
        QString label = labels.at(i).toHtmlEscaped();
        // A day's name over its date, so seven of them fit a narrow card.
        if (view == ChartView::week)
            label.replace(QLatin1Char(' '), QStringLiteral("<br>"));
        // A label left out is blank; blanks differ in length, as the axis needs distinct labels.
        drawn.append(i % std::max(step, 1) == 0 ? label : QString(int(i), QChar::Nbsp));
    }
    return drawn;
}

int bottomLabelStep(ChartView view, double slotPixels)
{
    // The week's days always take a step of 1, as does a slot width of 0 or less, before the chart
    // is laid out.
    if (view == ChartView::week || slotPixels <= 0)
        return 1;
    const QFontMetricsF metrics(chartAxisFont());
    qreal widest = 0;
    for (const QString &label : bottomLabels(view))
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // Each label wants its width and a few pixels of air.
    int step = 1;
    // With a widest label of 30 px and slots of 27.5 px, a step of 1 gives 27.5 < 34 and a step of
    // 2 gives 55, so 2 is chosen. The step never goes above 6.
    while (step < 6 && slotPixels * step < widest + 4)
        ++step;
    return step;
}

} // namespace quelmo
