/*
 * Shows a modal, read-only list of the test channel numbers and selects the row stored as the test
 * channel index. Each number is looked up in the channel table picked from the settings' test
 * channel type, and its frequency type is turned into a label by PreviewLine. Run builds the
 * window on the stack and blocks until it is closed.
 */
#include "testbench/frmChanPreview.h"

#include "config/clsSettings.h"
#include "core/Services.h"
#include "params/ChannelTables.h"
#include "tasks/ProgramObjects.h"
#include "testbench/ChannelList.h"
#include "widgets/WidgetKit.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct PreviewType {
    int32_t freqType;
    const char* prefix;
    const char* name;
};
// The first entry whose freqType matches supplies the label. Unknown uses two spaces in place of a
// letter prefix.
const PreviewType kPreviewTypes[] = {
    {FreqTypes::DualMode, "D", "Dual Mode"}, {FreqTypes::HPR300, "H", "HPR300"},
    {FreqTypes::HPR400, "B", "HPR400"},      {FreqTypes::Vendrakos, "V", "Vendrakos"},
    {FreqTypes::Custom, "C", "Custom"},      {FreqTypes::Unknown, "  ", "Unknown"},
};

} // namespace

// For example, PreviewLine(12, FreqTypes::HPR400) gives "B12   HPR400", while a type missing from
// the table gives only "12".
QString frmChanPreview::PreviewLine(int16_t number, int32_t freqType) {
    for (const PreviewType& t : kPreviewTypes) {
        if (t.freqType == freqType)
            return QLatin1String(t.prefix) + QString::number(number) + QStringLiteral("   ") +
                   QLatin1String(t.name);
    }
    return QString::number(number);
}

frmChanPreview::frmChanPreview(ProgramObjects& objects, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChanPreview"));
    setWindowTitle(QStringLiteral("Channel Preview"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstChannels"));
    layout->addWidget(m_list);
    QPushButton* ok = WidgetKit::Button(this, "cmdOK", "&OK", nullptr);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    const clsSettings& s = *services().settings;
    int16_t chanType = 0;
    int16_t fw = 0;
    // LookupArgs splits the stored type into the chanType and fw that choose the table for every
    // lookup below.
    ChannelList::LookupArgs(s.TestChanType(), chanType, fw);
    QVector<int16_t> list;
    objects.channelTest.TestChanArrayRead(list);
    clsChannel lookup;
    for (const int16_t n : list) {
        // Negative entries are skipped, so the saved index counts only the rows that are shown.
        if (n < 0)
            continue;
        lookup.LookUpChannel(n, clsChannel::SelectChannelTable(chanType, fw), fw);
        m_list->addItem(PreviewLine(n, lookup.ChanType()));
    }
    // An index outside the shown rows leaves no row selected.
    if (s.TestChanIndex() >= 0 && s.TestChanIndex() < m_list->count())
        m_list->setCurrentRow(s.TestChanIndex());
}

void frmChanPreview::Run(ProgramObjects& objects, QWidget* parent) {
    frmChanPreview window(objects, parent);
    window.exec();
}
