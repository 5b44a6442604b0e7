#pragma once

#include "records/RecordStore.h"
#include "records/RecordsLocation.h"
#include "records/UnitEvent.h"

#include <QList>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// The unit records: search by serial number, date range (UTC days, both ends included), kind
// and outcome; the events newest first, a page at a time ("More" adds the next); the selected
// event in full; the events listed exported as CSV or JSON; a unit's certificate as a PDF.
// The queries run here, on the records' database: each is one indexed query of a page.
// Modeless; one at a time.
class frmUnitHistory : public QWidget {
    Q_OBJECT
public:
    explicit frmUnitHistory(const RecordsLocation& location, QWidget* parent = nullptr);
    ~frmUnitHistory() override;

    // Opens the window on the records this program keeps (or raises the one already open).
    static void Open(QWidget* parent);

    // How many events a page holds (500).
    void setPageSize(int rows);
    const QList<UnitEvent>& events() const { return m_events; }

    // cmdSearch and cmdMore; false when the database could not answer (lblStatus says why).
    bool search();
    bool more();

private:
    bool fetch();
    void showSelected();
    void exportEvents(bool csv);
    void cmdCertificate_Click();
    QString chosenSerial() const;
    void setStatus(const QString& text);

    RecordsLocation m_location;
    std::unique_ptr<RecordStore> m_store;
    HistoryQuery m_query;
    QList<UnitEvent> m_events;
    int m_pageSize = 500;

    QLineEdit* txtSerial = nullptr;
    QCheckBox* chkFrom = nullptr;
    QDateEdit* dtpFrom = nullptr;
    QCheckBox* chkTo = nullptr;
    QDateEdit* dtpTo = nullptr;
    QComboBox* cboKind = nullptr;
    QComboBox* cboOutcome = nullptr;
    QPushButton* cmdSearch = nullptr;
    QTableWidget* grdEvents = nullptr;
    QPlainTextEdit* txtDetails = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdMore = nullptr;
    QPushButton* cmdExportCsv = nullptr;
    QPushButton* cmdExportJson = nullptr;
    QPushButton* cmdCertificate = nullptr;
};
