/*
 * Plots each range entry against the seconds since the session's first entry, on one line series
 * whose axes grow to fit. The constructor builds the chart once. Add appends a point and rescales
 * both axes. Clear empties the series and forgets the start time, so the next Add becomes time
 * zero.
 */
#include "transceiver/QtRangePlot.h"

#include "transceiver/RangeLog.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

// The series and axes are parented to the chart, and the chart is handed to the view; only the
// view sits in this widget's layout.
QtRangePlot::QtRangePlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chartRange"));
    auto* chart = new QChart;
    chart->legend()->hide();
    m_series = new QLineSeries(chart);
    m_series->setPointsVisible(true);
    chart->addSeries(m_series);
    m_time = new QValueAxis(chart);
    m_time->setTitleText(QStringLiteral("Seconds"));
    m_time->setRange(0, 10);
    m_range = new QValueAxis(chart);
    m_range->setTitleText(QStringLiteral("Range"));
    m_range->setRange(0, 1);
    chart->addAxis(m_time, Qt::AlignBottom);
    chart->addAxis(m_range, Qt::AlignLeft);
    m_series->attachAxis(m_time);
    m_series->attachAxis(m_range);
    m_view = new QChartView(chart, this);
    m_view->setMinimumHeight(160);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void QtRangePlot::Add(const RangeLogEntry& entry) {
    if (m_startSeconds < 0)
        m_startSeconds = entry.secondsOfDay;
    // Example: a start of 86390 and an entry at 5 just after midnight give -86385, which becomes
    // 15 seconds.
    double t = entry.secondsOfDay - m_startSeconds;
    if (t < 0)
        t += 86400.0; // past midnight
    m_series->append(t, entry.range);
    m_range->setTitleText(entry.metres ? QStringLiteral("Range (metres)")
                                       : QStringLiteral("2-way Range (mSec)"));
    // The range axis reaches at least 1, and otherwise 10% above the highest point; the time axis
    // spans at least 10 seconds, or 5% beyond the newest point.
    double top = 1;
    for (const QPointF& p : m_series->points())
        top = std::max(top, p.y());
    m_range->setRange(0, top * 1.1);
    m_time->setRange(0, std::max(10.0, t * 1.05));
}

void QtRangePlot::Clear() {
    m_series->clear();
    m_startSeconds = -1;
}

int QtRangePlot::PointCount() const {
    return int(m_series->count());
}
