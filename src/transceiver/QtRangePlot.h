#pragma once

#include <QWidget>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
struct RangeLogEntry;

// The ranges of a session against time, as they come in.
class QtRangePlot : public QWidget {
    Q_OBJECT
public:
    explicit QtRangePlot(QWidget* parent = nullptr);

    void Add(const RangeLogEntry& entry);
    void Clear();
    int PointCount() const;

private:
    QChartView* m_view = nullptr;
    QLineSeries* m_series = nullptr;
    QValueAxis* m_time = nullptr;
    QValueAxis* m_range = nullptr;
    double m_startSeconds = -1;
};
