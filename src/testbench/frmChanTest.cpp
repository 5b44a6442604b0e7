/*
 * Hosts the channel test. A ChanTest sequence drives the run and calls back into this dialog
 * through its view methods (status, progress, control states and the rows of recent results) and
 * through AfterResult for each record it logs. The dialog owns the single-shot timer the sequence
 * steps on. It also owns a table model read straight from the sequence's log, a per-channel
 * summary table and a plot with one line series per channel. The timer must exist before the
 * sequence, and the sequence before the model. The destructor unhooks AfterResult, and both ways
 * of closing ask CloseAllowed first.
 */
#include "testbench/frmChanTest.h"

#include "config/clsSettings.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "testbench/frmChanPreview.h"
#include "testbench/frmChanSelect.h"
#include "widgets/WidgetKit.h"

#include <QAbstractTableModel>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

// tmrToneboxRate: one shot after the interval the sequence asks for.
class frmChanTest::WindowTimer : public ChanTestTimer {
public:
    // Each timeout calls Tick when one is set. The timer is single-shot, so the sequence has to
    // call Start again for every further step.
    explicit WindowTimer(QObject* parent) : m_timer(parent) {
        m_timer.setObjectName(QStringLiteral("tmrToneboxRate"));
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (Tick)
                Tick();
        });
    }
    void Start(int ms) override { m_timer.start(ms); }
    void Stop() override { m_timer.stop(); }
    // True from Start until the timer fires or Stop is called.
    bool Enabled() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// The results log as a table, read straight from the sequence's log.
class frmChanTest::LogModel : public QAbstractTableModel {
public:
    explicit LogModel(const ChanTest& test) : m_test(test) {}
    // A flat table: a valid parent has no rows or columns.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(m_test.Log().size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 8; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char* const names[] = {"Time",    "Test",    "Channel", "Validated",
                                            "t1 (ms)", "t2 (ms)", "Value",   "Result"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 8)
            return QString::fromLatin1(names[section]);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Rows beyond the current log size return an empty value rather than reading past the log.
        if (role != Qt::DisplayRole || index.row() >= m_test.Log().size())
            return {};
        const ChanTestRecord& r = m_test.Log().at(index.row());
        // Times and values are shown with two decimals.
        auto number = [](float v) { return FormatNumber(double(v), QStringLiteral("0.00")); };
        switch (index.column()) {
        case 0:
            return QDateTime::fromMSecsSinceEpoch(r.msecsSinceEpoch)
                .toString(QStringLiteral("HH:mm:ss"));
        case 1:
            return r.testNumber;
        case 2:
            return r.channel;
        case 3:
            return r.validated ? QStringLiteral("Yes") : QStringLiteral("No");
        case 4:
            return number(r.t1);
        case 5:
            return number(r.t2);
        case 6:
            // The value column is filled only for passes, showing the value followed by the name
            // of its kind.
            return r.outcome == ChanTestRecord::Outcome::Pass
                       ? number(r.value) + QLatin1Char(' ') + ChanTest::RecordKind(r.kind)
                       : QString();
        default:
            return ChanTest::RecordResult(r.outcome);
        }
    }
    // The log was emptied for a new run.
    void Cleared() {
        // A reset makes the views drop every row at once after the log is emptied.
        beginResetModel();
        endResetModel();
    }
    // Call once for each record, after it has been appended to the end of the log. For a log of 5
    // records this announces row 4.
    void Added() {
        const int row = int(m_test.Log().size()) - 1;
        beginInsertRows({}, row, row);
        endInsertRows();
    }

private:
    const ChanTest& m_test;
};

namespace {
// Each column's name prefix gets the row number appended, so "lblTAT_3" is the fourth column of
// row 3.
const char* const kRowNames[5] = {"lblTestNum", "lblChanNum", "lblValidCheck", "lblTAT",
                                  "lblResult"};
}

frmChanTest::frmChanTest(ProgramObjects& objects, QWidget* parent)
    : QDialog(parent), m_objects(objects) {
    setObjectName(QStringLiteral("frmChanTest"));
    setModal(true);
    // The timer comes first because the sequence is built with a reference to it.
    m_timer = std::make_unique<WindowTimer>(this);
    // The cast hands the sequence this window through its ChanTestView side.
    m_test = std::make_unique<ChanTest>(static_cast<ChanTestView&>(*this), *m_timer, objects);
    setWindowTitle(m_test->Caption());

    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left, 0);

    auto* grid = new QGridLayout;
    // A grid of ChanTest::Rows by 5 labels, stored as m_rows[row][col] for ShowRow and StyleRow.
    for (int row = 0; row < ChanTest::Rows; ++row) {
        for (int col = 0; col < 5; ++col) {
            auto* label = new QLabel(this);
            label->setObjectName(
                QStringLiteral("%1_%2").arg(QLatin1String(kRowNames[col])).arg(row));
            label->setMinimumWidth(col < 2 ? 70 : 130);
            // Without this, the Window colour set in StyleRow would not be painted behind the
            // text.
            label->setAutoFillBackground(true);
            grid->addWidget(label, row, col);
            m_rows[row][col] = label;
        }
    }
    left->addLayout(grid);

    auto* rateRow = new QHBoxLayout;
    m_lblRate[0] = WidgetKit::Label(this, QStringLiteral("lblRate_0"), "Interrogation Rate");
    m_txtRate = new QLineEdit(this);
    m_txtRate->setObjectName(QStringLiteral("txtRate"));
    m_txtRate->setToolTip(ChanTestText::RateToolTip());
    m_lblRate[1] = WidgetKit::Label(this, QStringLiteral("lblRate_1"), "Seconds");
    rateRow->addWidget(m_lblRate[0]);
    rateRow->addWidget(m_txtRate);
    rateRow->addWidget(m_lblRate[1]);
    m_chkShowChannels = new QCheckBox(QStringLiteral("S&how Channels to test"), this);
    m_chkShowChannels->setObjectName(QStringLiteral("chkShowChannels"));
    rateRow->addWidget(m_chkShowChannels);
    left->addLayout(rateRow);

    auto* steps = new QHBoxLayout;
    m_cmdPrevious = WidgetKit::Button(this, "cmdChanPrevious", " << &Previous Channel", nullptr);
    m_cmdNext = WidgetKit::Button(this, "cmdChanNext", "&Next Channel >>", nullptr);
    m_cmdSendCCF = WidgetKit::Button(this, "cmdSendCCF", "SEND CC&F", nullptr);
    steps->addWidget(m_cmdPrevious);
    steps->addWidget(m_cmdNext);
    steps->addWidget(m_cmdSendCCF);
    left->addLayout(steps);

    auto* buttons = new QHBoxLayout;
    m_cmdStart = WidgetKit::Button(this, "cmdStart", "&Start", nullptr);
    m_cmdStop = WidgetKit::Button(this, "cmdStop", "St&op", nullptr);
    m_cmdChanSelect = WidgetKit::Button(this, "cmdChanSelect", "Select &Channel(s)...", nullptr);
    m_cmdCancel = WidgetKit::Button(this, "cmdCancel", "C&ancel", nullptr);
    m_cmdBack = WidgetKit::Button(this, "cmdBack", "&Exit", nullptr);
    for (QPushButton* b : {m_cmdStart, m_cmdStop, m_cmdChanSelect, m_cmdCancel, m_cmdBack})
        buttons->addWidget(b);
    left->addLayout(buttons);

    m_prgChanTest = new QProgressBar(this);
    m_prgChanTest->setObjectName(QStringLiteral("prgChanTest"));
    // ShowProgress scales its fraction onto this 0 to 100 range.
    m_prgChanTest->setRange(0, 100);
    m_prgChanTest->setTextVisible(false);
    left->addWidget(m_prgChanTest);
    auto* staChanTest = new QStatusBar(this);
    staChanTest->setObjectName(QStringLiteral("staChanTest"));
    staChanTest->setSizeGripEnabled(false);
    m_panel1 = new QLabel(staChanTest);
    m_panel1->setObjectName(QStringLiteral("staChanTestPanel1"));
    m_panel2 = new QLabel(staChanTest);
    m_panel2->setObjectName(QStringLiteral("staChanTestPanel2"));
    staChanTest->addWidget(m_panel1, 1);
    staChanTest->addWidget(m_panel2, 2);
    left->addWidget(staChanTest);

    // The record of the run: the log, the summary and the plot.
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabRecord"));
    top->addWidget(tabs, 1);
    auto* logPage = new QWidget(tabs);
    auto* logLayout = new QVBoxLayout(logPage);
    m_model = std::make_unique<LogModel>(*m_test);
    m_log = new QTableView(logPage);
    m_log->setObjectName(QStringLiteral("tblResults"));
    m_log->setModel(m_model.get());
    m_log->verticalHeader()->hide();
    logLayout->addWidget(m_log);
    QPushButton* cmdSaveResults = WidgetKit::Button(logPage, "cmdSaveResults", "Save &Results...",
                                                    "Save the results log as CSV");
    logLayout->addWidget(cmdSaveResults);
    tabs->addTab(logPage, QStringLiteral("Results"));

    const clsSettings& settings = *services().settings;
    // Depth testing off gives Tat; depth testing on gives Depth when depths are displayed and
    // Delay otherwise. This is read once here and only sets the unit and the Y-axis title.
    const ChanTestRecord::Value kind = !settings.ToneboxDepthTest() ? ChanTestRecord::Value::Tat
                                       : settings.DisplayDepth()    ? ChanTestRecord::Value::Depth
                                                                    : ChanTestRecord::Value::Delay;
    // The values' unit: metres for a depth, milliseconds otherwise.
    const QString unit =
        kind == ChanTestRecord::Value::Depth ? QStringLiteral(" (m)") : QStringLiteral(" (ms)");
    m_summary = new QTableWidget(0, 6, tabs);
    m_summary->setObjectName(QStringLiteral("tblSummary"));
    m_summary->setHorizontalHeaderLabels(
        {QStringLiteral("Channel"), QStringLiteral("Tests"), QStringLiteral("PASS"),
         QStringLiteral("FAIL"), QStringLiteral("Mean") + unit, QStringLiteral("Spread") + unit});
    m_summary->verticalHeader()->hide();
    m_summary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabs->addTab(m_summary, QStringLiteral("Summary"));

    m_chart = new QChart;
    m_axisX = new QValueAxis;
    m_axisX->setTitleText(QStringLiteral("Seconds"));
    m_axisY = new QValueAxis;
    m_axisY->setTitleText(ChanTest::RecordKind(kind));
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    auto* chartView = new QChartView(m_chart, tabs);
    chartView->setObjectName(QStringLiteral("chtReadings"));
    tabs->addTab(chartView, QStringLiteral("Plot"));

    connect(m_cmdStart, &QPushButton::clicked, this, [this] { m_test->Start(); });
    connect(m_cmdStop, &QPushButton::clicked, this, [this] { m_test->Stop(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { m_test->Cancel(); });
    connect(m_cmdNext, &QPushButton::clicked, this, [this] { m_test->Next(); });
    connect(m_cmdPrevious, &QPushButton::clicked, this, [this] { m_test->Previous(); });
    connect(m_cmdSendCCF, &QPushButton::clicked, this, [this] { m_test->SendCCF(); });
    // Only checking the box opens the preview, and ShowChannels unchecks it afterwards, so
    // unchecking does nothing.
    connect(m_chkShowChannels, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_test->ShowChannels();
    });
    connect(m_cmdChanSelect, &QPushButton::clicked, this, [this] {
        frmChanSelect::Run(m_objects, this);
        // After the channel window closes, the Stopped state is re-applied so the controls match
        // the new selection.
        m_test->EnableStatus(ChanTestState::Stopped);
    });
    connect(m_cmdBack, &QPushButton::clicked, this, &frmChanTest::reject);
    connect(cmdSaveResults, &QPushButton::clicked, this, &frmChanTest::SaveResults);
    // Hooked here so that each logged record updates the log, the summary and the plot; unhooked
    // in the destructor.
    m_test->AfterResult = [this](const ChanTestRecord& r) { Logged(r); };

    // If the rate is accepted, the callback returns true. If it is refused, it explains what the
    // box takes, puts back the rate still in force, selects it and returns false.
    auto* keepFocus = new KeepFocusFilter(this, [this](QLineEdit* box) {
        if (m_test->RateEntered(box->text()))
            return true;
        // Refused: say what the box takes, and show the rate still in force.
        if (Prompter* prompter = services().prompter)
            prompter->message(QStringLiteral("Interrogation Rate"),
                              ChanTest::RateRefusal(box->text()), MsgButtons::Ok, MsgIcon::Warning);
        box->setText(m_test->RateText());
        box->selectAll();
        return false;
    });
    keepFocus->Watch(m_txtRate);
    keepFocus->AddEscape(m_cmdBack);

    // The current rate is shown before Load starts the sequence's set-up.
    m_txtRate->setText(m_test->RateText());
    m_test->Load();
}

frmChanTest::~frmChanTest() {
    // This ensures no result from the sequence reaches Logged while the window's members are being
    // destroyed.
    m_test->AfterResult = nullptr;
}

void frmChanTest::Run(ProgramObjects& objects, QWidget* parent) {
    frmChanTest window(objects, parent);
    window.exec();
}

void frmChanTest::reject() {
    // Exit and Escape are ignored while the sequence refuses to close; closeEvent applies the same
    // rule to the close box.
    if (!m_test->CloseAllowed())
        return;
    QDialog::reject();
}

void frmChanTest::closeEvent(QCloseEvent* event) {
    if (!m_test->CloseAllowed()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmChanTest::ShowStatus(const QString& text) {
    m_panel1->setText(text);
}

void frmChanTest::ShowProgress(float fraction) {
    // A fraction of 1 or more fills the bar; anything less is truncated, so 0.456 gives 45.
    m_prgChanTest->setValue(fraction >= 1.0f ? m_prgChanTest->maximum()
                                             : int(fraction * m_prgChanTest->maximum()));
}

void frmChanTest::ShowState(ChanTestState, const QString& text, const ChanTestControls& c) {
    m_cmdStart->setEnabled(c.startEnabled);
    m_cmdStop->setEnabled(c.stopEnabled);
    m_cmdBack->setVisible(c.exitVisible);
    m_cmdBack->setEnabled(c.exitEnabled);
    m_cmdCancel->setVisible(c.cancelVisible);
    m_cmdCancel->setEnabled(c.cancelEnabled);
    m_cmdPrevious->setEnabled(c.previousEnabled);
    m_cmdNext->setEnabled(c.nextEnabled);
    m_chkShowChannels->setEnabled(c.showChannelsEnabled);
    m_cmdChanSelect->setVisible(c.selectVisible);
    m_cmdChanSelect->setEnabled(c.selectEnabled);
    m_cmdSendCCF->setVisible(c.ccfVisible);
    m_cmdSendCCF->setEnabled(c.ccfEnabled);
    m_txtRate->setEnabled(c.rateEnabled);
    m_lblRate[0]->setEnabled(c.rateEnabled);
    m_lblRate[1]->setEnabled(c.rateEnabled);
    // The flag is kept along with the other control states.
    m_closeAllowed = c.closeAllowed;
    m_panel2->setText(text);
    // The controls are painted at once rather than waiting for the event loop, so they change even
    // during a busy step.
    repaint();
}

void frmChanTest::ShowRow(int row, const ChanTestRow& texts) {
    // row must lie within 0 to ChanTest::Rows - 1; m_rows is indexed with it directly.
    const QString values[5] = {texts.testNum, texts.chanNum, texts.validCheck, texts.tat,
                               texts.result};
    for (int col = 0; col < 5; ++col)
        m_rows[row][col]->setText(values[col]);
}

void frmChanTest::StyleRow(int row, ChanTestRowStyle style) {
    // Cleared sets only a white background and keeps the text colour and weight. Newest is black
    // bold text on yellow. Previous is plain blue text on white.
    for (QLabel* label : m_rows[row]) {
        QPalette p = label->palette();
        QFont f = label->font();
        switch (style) {
        case ChanTestRowStyle::Cleared:
            p.setColor(QPalette::Window, QColor(255, 255, 255));
            break;
        case ChanTestRowStyle::Newest:
            p.setColor(QPalette::Window, QColor(255, 255, 0));
            p.setColor(QPalette::WindowText, QColor(0, 0, 0));
            f.setBold(true);
            break;
        case ChanTestRowStyle::Previous:
            p.setColor(QPalette::Window, QColor(255, 255, 255));
            p.setColor(QPalette::WindowText, QColor(0, 0, 255));
            f.setBold(false);
            break;
        }
        label->setPalette(p);
        label->setFont(f);
    }
}

void frmChanTest::ShowChannels() {
    frmChanPreview::Run(m_objects, this);
    m_chkShowChannels->setChecked(false);
}

// Clears the recent-result rows, the log view, the summary and every plot series. m_firstMs is
// reset so the next pass plotted starts again at zero seconds.
void frmChanTest::NewRun() {
    for (int row = 0; row < ChanTest::Rows; ++row) {
        ShowRow(row, {});
        StyleRow(row, ChanTestRowStyle::Cleared);
    }
    m_model->Cleared();
    m_summary->setRowCount(0);
    for (QLineSeries* series : std::as_const(m_series)) {
        // removeSeries hands the series back to the caller, so it is deleted here.
        m_chart->removeSeries(series);
        delete series;
    }
    m_series.clear();
    m_firstMs = -1;
}

void frmChanTest::Logged(const ChanTestRecord& record) {
    m_model->Added();
    m_log->scrollToBottom();

    const QList<ChanTestSummary>& summary = m_test->Summary();
    // The whole summary is rebuilt from the sequence on every record, with setItem replacing each
    // cell.
    m_summary->setRowCount(int(summary.size()));
    for (int i = 0; i < summary.size(); ++i) {
        const ChanTestSummary& s = summary.at(i);
        // The FAIL column counts access errors together with fails.
        const QString cells[6] = {QString::number(s.channel),
                                  QString::number(s.interrogations),
                                  QString::number(s.passes),
                                  QString::number(s.fails + s.accessErrors),
                                  FormatNumber(s.Mean(), QStringLiteral("0.00")),
                                  FormatNumber(s.Spread(), QStringLiteral("0.00"))};
        for (int c = 0; c < 6; ++c)
            m_summary->setItem(i, c, new QTableWidgetItem(cells[c]));
    }

    // Only passes are plotted; the log and the summary above take every outcome.
    if (record.outcome != ChanTestRecord::Outcome::Pass)
        return;
    // Time on the plot is seconds since the first pass plotted in this run. A pass 2500 ms after
    // that one lands at x = 2.5.
    if (m_firstMs < 0)
        m_firstMs = record.msecsSinceEpoch;
    // The first pass on a channel inserts a null entry here, which is then filled with a new
    // series attached to both axes.
    QLineSeries*& series = m_series[record.channel];
    if (!series) {
        series = new QLineSeries;
        series->setName(QStringLiteral("Channel %1").arg(record.channel));
        m_chart->addSeries(series);
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
    }
    const double x = (record.msecsSinceEpoch - m_firstMs) / 1000.0;
    series->append(x, double(record.value));
    // Each series keeps only its newest PlotPoints points, dropping the oldest first.
    if (series->count() > PlotPoints)
        series->removePoints(0, series->count() - PlotPoints);
    // The ranges are recomputed over every point of every series, starting from the point just
    // added.
    double minX = x, maxX = x, minY = record.value, maxY = record.value;
    for (QLineSeries* s : std::as_const(m_series)) {
        for (const QPointF& p : s->points()) {
            minX = qMin(minX, p.x());
            maxX = qMax(maxX, p.x());
            minY = qMin(minY, p.y());
            maxY = qMax(maxY, p.y());
        }
    }
    // The margin is a tenth of the Y span but at least 1. Values from 20 to 50 give a margin of 3
    // and an axis from 17 to 53, while a single value of 40 gives 39 to 41.
    const double margin = qMax(1.0, (maxY - minY) * 0.1);
    // The X range is kept at least one second wide, even when there is only one point.
    m_axisX->setRange(minX, qMax(maxX, minX + 1.0));
    m_axisY->setRange(minY - margin, maxY + margin);
}

void frmChanTest::SaveResults() {
    Prompter* prompter = services().prompter;
    // Without a prompter nothing can be asked, and nothing is saved.
    if (!prompter)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Save Results");
    request.filter = QStringLiteral("CSV Files (*.CSV)|*.CSV");
    request.initialDir = services().settings->DataPath();
    const QString path = prompter->saveFileName(request);
    // An empty path, as from a cancelled dialog, saves nothing.
    if (!path.isEmpty())
        m_test->SaveCsv(path);
}
