/*
 * Backs the test-channel selection window: the list of channels to test lives in
 * m_objects.channelTest, while the kind, the RS232 channel-change switch, looping, the CCF choice,
 * the title and the file name live in the settings. Open takes a snapshot for Cancel to restore
 * and Refill rebuilds the channels offered for the current kind. Each list edit reads the list,
 * changes a copy and writes it back through Store, which tidies it for the kind first. NewFile,
 * OpenFile and Save pick and check a .DAT path through the Prompter, and Ok offers a save when
 * DiffersFromFile finds the list, kind or title changed from the file.
 */
#include "testbench/ChanSelect.h"

#include "config/FileHandler.h"
#include "config/clsSettings.h"
#include "core/Notice.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "tasks/ProgramObjects.h"
#include "testbench/ChannelList.h"

#include <QFileInfo>
#include <algorithm>

namespace {

const char* const kBadExtension = "Filename extension must be DAT.";

MsgResult Ask(const QString& title, const QString& text, MsgButtons buttons, MsgIcon icon) {
    Prompter* prompter = services().prompter;
    // Without a prompter every question answers No, so a caller's Yes branch is never taken.
    return prompter ? prompter->message(title, text, buttons, icon) : MsgResult::No;
}

void Tell(const char* title, const char* text, MsgIcon icon = MsgIcon::Warning) {
    Ask(QString::fromLatin1(title), QString::fromLatin1(text), MsgButtons::Ok, icon);
}

bool IsDatName(const QString& path) {
    // The comparison ignores case: "list.dat" passes, "list.dat.bak" does not.
    return path.toUpper().endsWith(QLatin1String(".DAT"));
}

FileDialogRequest Request(const char* title, const QString& name) {
    FileDialogRequest r;
    r.title = QString::fromLatin1(title);
    r.filter = QString::fromLatin1(ChannelList::Filter);
    // Dialogs start in the data path, or with no directory when there are no settings.
    r.initialDir = services().settings ? services().settings->DataPath() : QString();
    r.initialName = name;
    return r;
}

} // namespace

ChanSelect::ChanSelect(ProgramObjects& objects) : m_objects(objects) {}

clsSettings& ChanSelect::Settings() const {
    return *services().settings;
}

void ChanSelect::Open() {
    clsSettings& s = Settings();
    // The snapshot is taken before Open forces anything, so Cancel restores the RS232 setting as
    // it was before the window opened.
    m_savedList = List();
    m_savedKind = s.TestChanType();
    m_savedVia = s.RS232ChanChange();
    m_savedLoop = s.TestChanLoop();
    m_savedCcf = s.CCFOperatorOnly();
    m_viaLocked = !m_objects.channelTest.EnableOK(m_objects.firmware.FWVersion(), 1);
    // When EnableOK refuses for the unit's firmware, RS232 channel change is forced on and
    // SetViaRS232 cannot turn it off.
    if (m_viaLocked)
        s.setRS232ChanChange(true);
    Refill();
}

void ChanSelect::Refill() {
    m_offered.clear();
    int16_t chanType = 0;
    int16_t fw = 0;
    // An unknown kind leaves nothing offered; otherwise a channel from 0 to the kind's maximum is
    // offered only when Tidy, given a list of just that number, returns 0.
    if (ChannelList::LookupArgs(Settings().TestChanType(), chanType, fw)) {
        const int16_t max = clsChannel::GetMaxElement(chanType, fw);
        for (int16_t n = 0; n <= max; ++n) {
            QVector<int16_t> one{n};
            if (ChannelList::Tidy(one, Settings().TestChanType(), m_objects.channelTest) == 0)
                m_offered.append(n);
        }
    }
    // Storing the current list again tidies it for the kind just chosen.
    Store(List());
}

QStringList ChanSelect::OfferedLabels() const {
    QStringList out;
    clsChannel lookup;
    int16_t chanType = 0;
    int16_t fw = 0;
    // If the kind is not recognised, chanType and fw stay 0 and the lookups use those.
    ChannelList::LookupArgs(Settings().TestChanType(), chanType, fw);
    for (const int16_t n : m_offered) {
        // One clsChannel is reused for every row; each label uses the type just looked up.
        lookup.LookUpChannel(n, clsChannel::SelectChannelTable(chanType, fw), fw);
        out << clsChannel::FormatChannelLabel(n, lookup.ChanType());
    }
    return out;
}

QStringList ChanSelect::TestLabels() const {
    QStringList out;
    clsChannel lookup;
    int16_t chanType = 0;
    int16_t fw = 0;
    ChannelList::LookupArgs(Settings().TestChanType(), chanType, fw);
    for (const int16_t n : List()) {
        lookup.LookUpChannel(n, clsChannel::SelectChannelTable(chanType, fw), fw);
        out << clsChannel::FormatChannelLabel(n, lookup.ChanType());
    }
    return out;
}

QVector<int16_t> ChanSelect::List() const {
    QVector<int16_t> list;
    m_objects.channelTest.TestChanArrayRead(list);
    // A single negative entry read back stands for no channels, so callers see an empty list.
    if (list.size() == 1 && list.first() < 0)
        list.clear();
    return list;
}

QString ChanSelect::FileLabel() const {
    const QString name = FileNameFromPath(Settings().TestChanFilename());
    // With no file named, the label shows the no-file text instead of an empty name.
    return name.isEmpty() ? QString::fromLatin1(ChanSelectText::NoFile) : name;
}

void ChanSelect::Store(QVector<int16_t> list) {
    // Every write passes through the tidy for the current kind; its return value is not used here.
    ChannelList::Tidy(list, Settings().TestChanType(), m_objects.channelTest);
    m_objects.channelTest.TestChanArrayWrite(list);
}

void ChanSelect::Add(int offeredRow) {
    // A row outside the offered list is ignored, and so is an add to a list already holding
    // MaxEntries channels.
    if (offeredRow < 0 || offeredRow >= m_offered.size())
        return;
    QVector<int16_t> list = List();
    if (list.size() >= ChannelList::MaxEntries)
        return;
    list.append(m_offered.at(offeredRow));
    Store(list);
}

void ChanSelect::Delete(int testRow) {
    QVector<int16_t> list = List();
    if (testRow < 0 || testRow >= list.size())
        return;
    list.remove(testRow);
    Store(list);
}

void ChanSelect::Clear() {
    Store({});
}

void ChanSelect::Sort() {
    QVector<int16_t> list = List();
    // Sorted into ascending channel numbers, then tidied again on the way back.
    std::sort(list.begin(), list.end());
    Store(list);
}

void ChanSelect::SetKind(int32_t kind) {
    // A new kind rebuilds the offered channels and re-tidies the list for it.
    Settings().setTestChanType(kind);
    Refill();
}

bool ChanSelect::CcfEnabled() const {
    return Settings().TestChanType() == ChannelList::DualModeKind;
}

void ChanSelect::SetViaRS232(bool on) {
    // While locked the setting stays on whatever is passed.
    Settings().setRS232ChanChange(on || m_viaLocked);
}

void ChanSelect::SetLoop(bool on) {
    Settings().setTestChanLoop(on);
}

void ChanSelect::SetCcfOperatorOnly(bool on) {
    Settings().setCCFOperatorOnly(on);
}

void ChanSelect::SetTitle(const QString& text) {
    Settings().setTestTitle(text.trimmed());
}

void ChanSelect::NewFile() {
    Prompter* prompter = services().prompter;
    if (!prompter)
        return;
    const QString path = prompter->saveFileName(Request("New Test Channel File", {}));
    if (path.isEmpty())
        return;
    if (!IsDatName(path)) {
        // A name without .DAT shows the message and changes no setting.
        Tell("Invalid Filename", kBadExtension);
        return;
    }
    if (QFileInfo::exists(path) &&
        Ask(QStringLiteral("File already exists"), QStringLiteral("Do you wish to overwrite?"),
            MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return;
    // Only the file name is recorded and the list emptied; nothing is written to disk until Save.
    Settings().setTestChanFilename(path);
    Clear();
}

bool ChanSelect::OpenFile() {
    Prompter* prompter = services().prompter;
    if (!prompter)
        return false;
    FileDialogRequest request = Request("Existing Test Channel File", {});
    const QString path = prompter->openFileName(request);
    if (path.isEmpty())
        return false;
    if (!IsDatName(path)) {
        Tell("Invalid Filename", kBadExtension);
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        Tell("Cannot find file", "File doesn't exist.");
        return false;
    }
    // The file name is kept even when the read below fails.
    Settings().setTestChanFilename(path);
    // The title is the file's: a file that names none opens without the last file's title.
    const QString previousTitle = Settings().TestTitle();
    Settings().setTestTitle({});
    int dropped = 0;
    int skipped = 0;
    if (ChannelList::ReadTestFile(path, m_objects.channelTest, Settings(), &dropped, &skipped) !=
        ChannelList::FileResult::Ok) {
        // On a failed read the title cleared above is put back.
        Settings().setTestTitle(previousTitle);
        Tell("Invalid Filename", "Error extracting Test Channels.");
        return false;
    }
    QString leftOut = ChannelList::DroppedText(dropped, skipped);
    if (!leftOut.isEmpty()) {
        // When the file gave no usable channel at all, the message says so by name.
        if (List().isEmpty())
            leftOut += QStringLiteral("\r\n\r\nNo channel to test was read from ") +
                       FileNameFromPath(path) + QLatin1Char('.');
        Ask(QStringLiteral("Channel List"), leftOut, MsgButtons::Ok, MsgIcon::Warning);
    }
    // The read was given the settings, so the offered channels are rebuilt for whatever kind they
    // now hold.
    Refill();
    return true;
}

bool ChanSelect::Save() {
    Prompter* prompter = services().prompter;
    if (!prompter)
        return false;
    clsSettings& s = Settings();
    const QString path = prompter->saveFileName(Request("Test Channel File", s.TestChanFilename()));
    if (path.isEmpty())
        return false;
    if (!IsDatName(path)) {
        Tell("Invalid Filename", kBadExtension);
        return false;
    }
    const QFileInfo info(path);
    if (info.exists()) {
        // The file's own read-only mark, whoever runs the program.
        if (!(info.permissions() & QFileDevice::WriteOwner)) {
            Tell("Read-Only File", "Cannot overwright a Read-Only file.");
            return false;
        }
        if (Ask(QStringLiteral("File already exists"), QStringLiteral("Do you wish to overwrite?"),
                MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
            return false;
    }
    const std::optional<QString> title =
        prompter->inputBox(QStringLiteral("Enter the name of test (optional)"),
                           QStringLiteral("Test Title"), s.TestTitle(), false);
    // A cancelled input keeps the current title; a given one is stored trimmed.
    if (title)
        s.setTestTitle(title->trimmed());
    if (ChannelList::WriteTestFile(path, m_objects.channelTest, s) != ChannelList::FileResult::Ok) {
        Tell("File Error", "Error writing Test Channels to file.");
        return false;
    }
    // The file name is updated only after a successful write.
    s.setTestChanFilename(path);
    return true;
}

bool ChanSelect::DiffersFromFile() const {
    const QString path = Settings().TestChanFilename();
    if (!QFileInfo(path).isFile())
        return true;
    // Read into a list of its own: the list being edited is what may need saving.
    ChannelList::Contents saved;
    if (ChannelList::ReadFile(path, saved) != ChannelList::FileResult::Ok)
        return true;
    // A file that gives no kind is compared under the kind currently set; a file that gives no
    // title compares as an empty title.
    const int32_t kind = saved.kind != 0 ? saved.kind : Settings().TestChanType();
    clsChannel lookup;
    ChannelList::Tidy(saved.channels, kind, lookup);
    return saved.channels != List() || kind != Settings().TestChanType() ||
           (saved.titleGiven ? saved.title : QString()) != Settings().TestTitle();
}

void ChanSelect::Ok() {
    if (List().isEmpty() || Settings().TestChanFilename().isEmpty())
        return;
    if (DiffersFromFile() && Ask(QStringLiteral("Test Channels"),
                                 QStringLiteral("Do you wish to save Test Channel setup?"),
                                 MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes)
        Save();
}

void ChanSelect::Cancel() {
    clsSettings& s = Settings();
    // Every value taken in Open is put back, including the list and the RS232 setting as it stood
    // before any lock.
    m_objects.channelTest.TestChanArrayWrite(m_savedList);
    s.setTestChanType(m_savedKind);
    s.setRS232ChanChange(m_savedVia);
    s.setTestChanLoop(m_savedLoop);
    s.setCCFOperatorOnly(m_savedCcf);
}
