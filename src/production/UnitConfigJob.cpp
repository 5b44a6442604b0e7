/*
 * Saves, compares and applies a unit's configuration by driving the same sequences the program's
 * group windows use. Each parameter group sits behind GroupAccess, whose implementations pair a
 * group's sequence with a view that forwards status and progress to the job's ConfigJobView and
 * drops or captures the other view calls. Every job first runs the main window's read (Get, or Get
 * Status when saving), which fixes the firmware and fills the navigation group, then reads each
 * other named group the unit holds. Save builds a UnitConfiguration from the values read and
 * Compare sets file values against them as ConfigRow states. Apply checks the differing values,
 * asks the depth password where needed, writes each differing group as read, enter and Set, then
 * reads everything back and marks each applied row verified or not, with each public call recorded
 * as an Operation.
 */
#include "production/UnitConfigJob.h"

#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "core/Services.h"
#include "params/DepthFields.h"
#include "params/GeneralFields.h"
#include "params/MultiTATFields.h"
#include "params/TimedReleaseFields.h"
#include "production/NavigationEntry.h"
#include "records/Recording.h"
#include "tasks/AppIdentity.h"
#include "tasks/DepthSequence.h"
#include "tasks/DepthView.h"
#include "tasks/GenSettingsSequence.h"
#include "tasks/GenSettingsView.h"
#include "tasks/MainSequence.h"
#include "tasks/MultiTATSequence.h"
#include "tasks/MultiTATView.h"
#include "tasks/NavigationFields.h"
#include "tasks/ProgramObjects.h"
#include "tasks/TimedReleaseSequence.h"
#include "tasks/TimedReleaseView.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <memory>

namespace {

// One parameter group as the job walks it: read it, tell each field's state and value, take
// the file's values as the window's controls would, write it.
class GroupAccess {
public:
    // Groups owns the accesses through pointers to this base, so the destructor is virtual.
    virtual ~GroupAccess() = default;
    // Matched against ConfigGroups names and file section names; Groups::Find looks groups up by
    // it.
    virtual QString Name() const = 0;
    // The firmware holds the group at all (known once read).
    virtual bool Held() const = 0;
    // Runs the group's read on the unit; the outcome is kept for ReadOK.
    virtual Result Read() = 0;
    virtual bool ReadOK() const = 0;
    // The writable keys this unit's read values and firmware enable; SaveSteps walks them.
    virtual QStringList Keys() const = 0;
    // The field's state against a file's value (Same or Differs only when held and read).
    virtual ConfigRow::State StateOf(const QString& key, const QJsonValue& file,
                                     QString* note) const = 0;
    // A null value when the field was not read or is not held here; SaveSteps leaves those out.
    virtual QJsonValue UnitValue(const QString& key) const = 0;
    // The file's value against what the unit's firmware allows.
    virtual FieldParse Check(const QString& key, const QJsonValue& file) const = 0;
    // Puts the file's value in the group's edit copy as the window would; on false, why says which
    // value or check refused it.
    virtual bool Enter(const QString& key, const QJsonValue& file, QString* why) = 0;
    // Sends the edit copy to the unit; why may stay empty on failure, which ApplySteps allows for.
    virtual bool Write(QString* why) = 0;
};

// What a table's group answers for its rows.
template <class Group> class TableAccess : public GroupAccess {
public:
    // Only a reference to the table is kept, so the table given must outlive the access.
    TableAccess(QString name, const FieldTable<Group>& table)
        : m_name(std::move(name)), m_table(table) {}

    QString Name() const override { return m_name; }
    // Read-only rows and rows the table disables for the read copy and firmware are left out, so
    // the keys follow what was last read.
    QStringList Keys() const override {
        QStringList keys;
        for (const FieldInfo<Group>& row : m_table.rows)
            if (!row.readOnly && m_table.enabled(ReadCopy(), Firmware(), row.param))
                keys << QString::fromLatin1(row.key);
        return keys;
    }
    // The tests go in order: not held or disabled gives NotHeld, not read gives NotRead, a file
    // value that does not parse gives Differs (ApplySteps then refuses it in its check), and only
    // then are values compared.
    ConfigRow::State StateOf(const QString& key, const QJsonValue& file,
                             QString* note) const override {
        const FieldInfo<Group>* row = m_table.Find(key);
        if (!row || !Held() || !m_table.enabled(ReadCopy(), Firmware(), row->param)) {
            *note = QStringLiteral("this unit's firmware holds no %1").arg(key);
            return ConfigRow::State::NotHeld;
        }
        if (!ReadOK() || !m_table.readOK(ReadCopy(), row->param)) {
            *note = QStringLiteral("not read");
            return ConfigRow::State::NotRead;
        }
        // The syntax depends on the read copy and firmware, so one file value may parse on one
        // unit and not on another.
        const FieldSyntax syntax = row->SyntaxOf(ReadCopy(), Firmware());
        const FieldParse parsed = FieldText::FromJson(key, syntax, file);
        if (!parsed.ok())
            return ConfigRow::State::Differs;
        const QVariant unit = row->get(ReadCopy());
        // A value the unit keeps in single precision (0.3 as 0.30000001) is the file's value
        // when the console writes both alike.
        const bool same =
            !FieldText::Differ(row->compare, syntax, parsed.value, unit) ||
            FieldText::Format(syntax, parsed.value) == FieldText::Format(syntax, unit);
        return same ? ConfigRow::State::Same : ConfigRow::State::Differs;
    }
    // Null for an unknown key or a field not read or not enabled, the same cases StateOf does not
    // call Same or Differs.
    QJsonValue UnitValue(const QString& key) const override {
        const FieldInfo<Group>* row = m_table.Find(key);
        if (!row || !ReadOK() || !m_table.enabled(ReadCopy(), Firmware(), row->param) ||
            !m_table.readOK(ReadCopy(), row->param))
            return QJsonValue();
        return row->Json(ReadCopy(), Firmware());
    }
    // Only parses against this unit's syntax; nothing is entered.
    FieldParse Check(const QString& key, const QJsonValue& file) const override {
        const FieldInfo<Group>* row = m_table.Find(key);
        return FieldText::FromJson(key, row->SyntaxOf(ReadCopy(), Firmware()), file);
    }
    // Parses again before Take so a refused value never reaches the edit copy; a false Take means
    // the control did not accept the value.
    bool Enter(const QString& key, const QJsonValue& file, QString* why) final {
        const FieldParse parsed = Check(key, file);
        if (!parsed.ok()) {
            *why = parsed.message;
            return false;
        }
        if (!Take(*Row(key), parsed.value)) {
            *why = QStringLiteral("%1 was not taken").arg(key);
            return false;
        }
        return true;
    }

protected:
    // The value entered as the group's window control takes it: true when taken.
    virtual bool Take(const FieldInfo<Group>& row, const QVariant& value) = 0;
    // The group's values as last read; the table's enabled, readOK and get read from it.
    virtual const Group& ReadCopy() const = 0;
    // The firmware version that decides which fields the table enables.
    virtual int16_t Firmware() const = 0;
    const FieldInfo<Group>* Row(const QString& key) const { return m_table.Find(key); }

    QString m_name;
    const FieldTable<Group>& m_table;
};

// A group window's view as the job shows it: the status and progress go to the job's view.
template <class View> class JobView : public View {
public:
    // Only status and progress reach the job; each access class supplies the view's other calls
    // itself.
    explicit JobView(ConfigJobView& job) : m_job(job) {}
    void ShowStatus(const QString& text) override { m_job.ShowStatus(text); }
    void ShowProgress(float fraction) override { m_job.ShowProgress(fraction); }

protected:
    ConfigJobView& m_job;
};

// Why a window's Set stays disabled: the fields whose edited value may not be written.
template <class Group>
QString Blocking(const FieldTable<Group>& table, const Group& edit, int16_t fw) {
    // Lists as key=value each writable, enabled field whose edited value the table will not write,
    // so the message names what the file must supply.
    QStringList keys;
    for (const FieldInfo<Group>& row : table.rows)
        if (!row.readOnly && table.enabled(edit, fw, row.param) &&
            !table.okToWrite(edit, row.param))
            keys << QString::fromLatin1(row.key) + QStringLiteral("=") + row.Format(edit, fw);
    // No field blocks, so SetAllowed refused for a reason the table does not show.
    if (keys.isEmpty())
        return QStringLiteral("the window's Set would not write it");
    return QStringLiteral("the unit's values of %1 are not valid; give them in the file")
        .arg(keys.join(QStringLiteral(", ")));
}

// Privately a GenSettingsView: the sequence, given *this as its view, reports through the job.
class GeneralAccess : public TableAccess<clsGeneral>, private JobView<GenSettingsView> {
public:
    GeneralAccess(ConfigJobView& view, ProgramObjects& objects, MainSequence& main)
        : TableAccess(QStringLiteral("general"), GeneralFields()), JobView(view),
          m_objects(objects), m_seq(*this, objects, main) {}
    // True when at least one field is enabled for the read copy and firmware, so the answer
    // follows what general currently holds.
    bool Held() const override {
        for (const FieldInfo<clsGeneral>& row : m_table.rows)
            if (m_table.enabled(m_objects.general, Firmware(), row.param))
                return true;
        return false;
    }
    Result Read() override {
        // Opened before each read, as the window is before its read.
        m_seq.Open();
        m_read = m_seq.Read();
        return m_read;
    }
    bool ReadOK() const override { return m_read == Result::Ok; }
    // The value goes into generalEdit first; the sequence then judges the changed parameter, and
    // its answer is the result.
    bool Take(const FieldInfo<clsGeneral>& row, const QVariant& value) override {
        row.set(m_objects.generalEdit, value);
        return m_seq.Entered(row.param);
    }
    // SetAllowed is tested first so the refusal can name the blocking fields.
    bool Write(QString* why) override {
        if (!m_seq.SetAllowed()) {
            *why = Blocking(m_table, m_objects.generalEdit, Firmware());
            return false;
        }
        return m_seq.Write();
    }

private:
    const clsGeneral& ReadCopy() const override { return m_objects.general; }
    int16_t Firmware() const override { return m_seq.Firmware(); }
    // The job has no window, so busy state and shown values are dropped.
    void SetBusy(bool) override {}
    void ShowValues() override {}

    ProgramObjects& m_objects;
    GenSettingsSequence m_seq;
    // NotIdentified until the first read, so ReadOK is false before it.
    Result m_read = Result::NotIdentified;
};

class DepthAccess : public TableAccess<clsDepth>, private JobView<DepthView> {
public:
    DepthAccess(ConfigJobView& view, ProgramObjects& objects)
        : TableAccess(QStringLiteral("depth"), DepthFields()), JobView(view), m_objects(objects),
          m_seq(*this, objects) {}
    // The depth window reads nothing from a unit without depth telemetry.
    bool Held() const override {
        return m_objects.depth.EnableOK(Firmware(), clsDepth::OnOffParam);
    }
    Result Read() override {
        m_read = m_seq.Read();
        // A unit whose depth sensor is not fitted still holds the rest of the block.
        if (m_read == Result::DepthNotFitted)
            m_read = Result::Ok;
        return m_read;
    }
    bool ReadOK() const override { return m_read == Result::Ok; }
    bool Take(const FieldInfo<clsDepth>& row, const QVariant& value) override {
        // The depth sequence enters the field itself.
        return m_seq.EnterField(row, value);
    }
    bool Write(QString* why) override {
        if (!m_seq.SetAllowed()) {
            *why = Blocking(m_table, m_objects.depthEdit, Firmware());
            return false;
        }
        // why is set only for a password refusal; other failures leave it empty.
        const bool written = m_seq.Write();
        if (!written && m_seq.PasswordRefused())
            *why = QStringLiteral("the depth password was refused or not given");
        return written;
    }

private:
    const clsDepth& ReadCopy() const override { return m_objects.depth; }
    int16_t Firmware() const override { return m_seq.Firmware(); }
    void SetBusy(bool) override {}
    void ShowValues() override {}
    // The password asked before the first write answers the sequence's own question.
    std::optional<QString> AskDepthPassword() override {
        return m_password ? m_password : m_job.AskDepthPassword();
    }

public:
    // ApplySteps clears this at the start of each apply and sets it only after the typed password
    // has been checked against the stored hash.
    void UsePassword(std::optional<QString> password) { m_password = std::move(password); }

private:
    std::optional<QString> m_password;

    ProgramObjects& m_objects;
    DepthSequence m_seq;
    Result m_read = Result::NotIdentified;
};

class MultiTATAccess : public TableAccess<clsMultiTAT>, private JobView<MultiTATView> {
public:
    MultiTATAccess(ConfigJobView& view, ProgramObjects& objects)
        : TableAccess(QStringLiteral("multitat"), MultiTATFields()), JobView(view),
          m_objects(objects), m_seq(*this, objects) {}
    // Held comes from the sequence's Supported rather than from the table.
    bool Held() const override { return m_seq.Supported(); }
    Result Read() override {
        m_seq.Open();
        m_read = m_seq.Read();
        return m_read;
    }
    bool ReadOK() const override { return m_read == Result::Ok; }
    // Typed into the position's box as the operator would.
    bool Take(const FieldInfo<clsMultiTAT>& row, const QVariant& value) override {
        // 17 significant digits keep a double whole through text: 0.1 becomes
        // "0.10000000000000001".
        return m_seq.Entered(row.param, QString::number(value.toDouble(), 'g', 17));
    }
    bool Write(QString* why) override {
        if (!m_seq.SetAllowed()) {
            *why = QStringLiteral("a value the unit holds is not valid and was not given");
            return false;
        }
        return m_seq.Write();
    }

private:
    const clsMultiTAT& ReadCopy() const override { return m_objects.multiTAT; }
    // Read from the firmware object, not from the sequence as general and depth do.
    int16_t Firmware() const override { return m_objects.firmware.FWVersion(); }
    void SetBusy(bool) override {}
    void ShowValues() override {}

    ProgramObjects& m_objects;
    MultiTATSequence m_seq;
    Result m_read = Result::NotIdentified;
};

class TimedReleaseAccess : public TableAccess<clsTimedRelease>, private JobView<TimedReleaseView> {
public:
    TimedReleaseAccess(ConfigJobView& view, ProgramObjects& objects)
        : TableAccess(QStringLiteral("timedRelease"), TimedReleaseFields()), JobView(view),
          m_objects(objects), m_seq(*this, objects) {}
    bool Held() const override { return m_seq.Supported(); }
    Result Read() override {
        m_seq.Open();
        // Values entered for an earlier write are cleared so they do not carry into this one.
        m_hours.reset();
        m_disable.reset();
        // The sequence answers with a bool, turned into Ok or FaultReported.
        m_read = m_seq.Read() ? Result::Ok : Result::FaultReported;
        return m_read;
    }
    bool ReadOK() const override { return m_read == Result::Ok; }
    // Nothing goes to the unit here: Enabled with 1 keeps the release enabled and any other number
    // disables it, while every other field is kept as the hours text.
    bool Take(const FieldInfo<clsTimedRelease>& row, const QVariant& value) override {
        if (row.param == TimedReleaseParam::Enabled)
            m_disable = value.toInt() != 1;
        else
            m_hours = QString::number(value.toDouble(), 'g', 17);
        return true;
    }
    bool Write(QString*) override {
        // What the file does not give stays as the window showed it after the read.
        const bool disable = m_disable.value_or(m_option == 1);
        return m_seq.Write(m_hours.value_or(m_shownHours), disable);
    }

private:
    // The read values come from the sequence rather than from the shared program objects.
    const clsTimedRelease& ReadCopy() const override { return m_seq.TimedRelease(); }
    int16_t Firmware() const override { return m_objects.firmware.FWVersion(); }
    void SetState(State) override {}
    // The hours and option the sequence shows are kept as Write's defaults.
    void ShowHours(const QString& text) override { m_shownHours = text; }
    void ShowTimeLeft(const QString&) override {}
    void ShowOption(int index) override { m_option = index; }
    void SetWritten() override {}

    ProgramObjects& m_objects;
    TimedReleaseSequence m_seq;
    Result m_read = Result::NotIdentified;
    QString m_shownHours;
    int m_option = -1;
    std::optional<QString> m_hours;
    std::optional<bool> m_disable;
};

// The navigation values: the main window's Get and Set on the caller's main sequence.
class NavigationAccess : public GroupAccess {
public:
    // Works through the caller's main sequence and the navigation entry, whose shown values are
    // what is compared.
    NavigationAccess(MainSequence& main, NavigationEntry& view) : m_main(main), m_view(view) {}
    QString Name() const override { return QStringLiteral("navigation"); }
    bool Held() const override { return true; }
    // Used for a re-read before writing; ReadGroups runs the main read itself and hands its
    // outcome to Took.
    Result Read() override {
        m_main.Get();
        Took(m_main.NavigationRead());
        return m_read ? Result::Ok : Result::FaultReported;
    }
    // The main window's read ran: whether it reached the navigation values.
    void Took(bool read) { m_read = read; }
    bool ReadOK() const override { return m_read; }
    // Keys follow the scheme shown now; firmware is passed as 0.
    QStringList Keys() const override {
        const NavigationDisplay nav = m_view.ShownNavigation();
        QStringList keys;
        for (const FieldInfo<NavigationDisplay>& row : NavigationFields().rows)
            if (!row.readOnly && NavigationFields().enabled(nav, 0, row.param))
                keys << QString::fromLatin1(row.key);
        return keys;
    }
    // Texts compare ignoring case, so "ABC" and "abc" are Same; other values use JSON equality, so
    // "1" and 1 differ.
    ConfigRow::State StateOf(const QString& key, const QJsonValue& file,
                             QString* note) const override {
        if (!m_read) {
            *note = QStringLiteral("not read");
            return ConfigRow::State::NotRead;
        }
        const NavigationDisplay nav = m_view.ShownNavigation();
        const FieldInfo<NavigationDisplay>* row = NavigationFields().Find(key);
        if (!NavigationFields().enabled(nav, 0, row->param)) {
            // Shown in another scheme: it differs when the file changes the scheme.
            *note = QStringLiteral("not shown in the unit's scheme");
            return ConfigRow::State::Differs;
        }
        const QJsonValue unit = row->Json(nav, 0);
        if (file.isString() && unit.isString())
            return file.toString().compare(unit.toString(), Qt::CaseInsensitive) == 0
                       ? ConfigRow::State::Same
                       : ConfigRow::State::Differs;
        return file == unit ? ConfigRow::State::Same : ConfigRow::State::Differs;
    }
    QJsonValue UnitValue(const QString& key) const override {
        if (!m_read)
            return QJsonValue();
        const NavigationDisplay nav = m_view.ShownNavigation();
        const FieldInfo<NavigationDisplay>* row = NavigationFields().Find(key);
        if (!row || !NavigationFields().enabled(nav, 0, row->param))
            return QJsonValue();
        return row->Json(nav, 0);
    }
    FieldParse Check(const QString& key, const QJsonValue& file) const override {
        // The lists follow the scheme the file may be about to choose: Enter checks them
        // against what the frame then shows.
        const FieldInfo<NavigationDisplay>* row = NavigationFields().Find(key);
        // Only fields that choose the frame are parsed here; the rest pass as given and are judged
        // by Enter against the frame then shown.
        if (ChoosesFrame(*row))
            return FieldText::FromJson(key, row->syntax, file);
        return FieldParse{file.toVariant(), FieldParse::Refusal::None, {}};
    }
    bool Enter(const QString& key, const QJsonValue& file, QString* why) override {
        // Numbers are entered as text with 17 digits; a value that is neither number nor string
        // enters as empty text.
        const QString text =
            file.isDouble() ? QString::number(file.toDouble(), 'g', 17) : file.toString();
        return EnterNavigationField(m_main, m_view, key, text, why);
    }
    bool Write(QString* why) override {
        // Set is refused for scheme 4, as the message says.
        if (m_view.ShownNavigation().scheme == 4) {
            *why = QStringLiteral("the spanwave scheme's values are written by the general "
                                  "settings, not by Set");
            return false;
        }
        return m_main.SetNavParams();
    }

private:
    MainSequence& m_main;
    NavigationEntry& m_view;
    bool m_read = false;
};

} // namespace

// The order of all is the order of reading and writing: general, depth, multitat, timedRelease,
// navigation; ReadGroups reads navigation first regardless.
class UnitConfigJob::Groups {
public:
    Groups(ConfigJobView& view, ProgramObjects& objects, MainSequence& main,
           NavigationEntry& navigation) {
        all.emplace_back(std::make_unique<GeneralAccess>(view, objects, main));
        all.emplace_back(std::make_unique<DepthAccess>(view, objects));
        all.emplace_back(std::make_unique<MultiTATAccess>(view, objects));
        all.emplace_back(std::make_unique<TimedReleaseAccess>(view, objects));
        all.emplace_back(std::make_unique<NavigationAccess>(main, navigation));
    }
    GroupAccess* Find(const QString& name) {
        for (auto& g : all)
            if (g->Name() == name)
                return g.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<GroupAccess>> all;
};

// Groups is owned through a raw pointer and deleted in the destructor.
UnitConfigJob::UnitConfigJob(ConfigJobView& view, ProgramObjects& objects, MainSequence& main,
                             NavigationEntry& navigation)
    : m_view(view), m_objects(objects), m_main(main),
      m_groups(new Groups(view, objects, main, navigation)) {}

UnitConfigJob::~UnitConfigJob() {
    delete m_groups;
}

void UnitConfigJob::Cancel() {
    // The running exchange ends as it would; the job stops before its next step, so no frame
    // is cut off and every write that went out is read back.
    m_cancelled = true;
}

bool UnitConfigJob::AnyDiffers(const QList<ConfigRow>& rows) {
    for (const ConfigRow& row : rows)
        if (row.state == ConfigRow::State::Differs)
            return true;
    return false;
}

// From step 2 on, the average time of the finished steps is multiplied by the steps left: 20 s
// over 2 steps at step 3 of 6 gives 10 × 4 = 40 s.
void UnitConfigJob::Step(const QString& name) {
    ++m_step;
    StepProgress progress;
    progress.step = m_step;
    progress.steps = m_steps;
    progress.name = name;
    // Each step's time so far stands for the rest.
    if (m_step > 1)
        progress.secondsLeft =
            int(m_clock.elapsed() / 1000.0 / (m_step - 1) * (m_steps - m_step + 1) + 0.5);
    m_view.ShowStep(progress);
}

// For general, depth and navigation this gives 3: the main read plus two.
int UnitConfigJob::StepsToRead(const QStringList& names) const {
    // The main window's read, then each other group (the firmware is not known yet: every
    // group named counts).
    int steps = 1;
    for (const QString& name : names)
        if (name != QLatin1String("navigation"))
            ++steps;
    return steps;
}

Result UnitConfigJob::ReadGroups(const QStringList& names, bool identify) {
    // The main window's read comes first: it tells the firmware, and so which groups the unit
    // holds (a group it does not hold is not asked for), and it is the navigation group's own
    // read. Saving starts from Get Status, which also reads the identity the file records.
    auto* navigation = static_cast<NavigationAccess*>(m_groups->Find(QStringLiteral("navigation")));
    // Only this step's label depends on identify.
    Step(identify ? QStringLiteral("Identify the unit") : QStringLiteral("Read navigation"));
    if (identify)
        m_main.GetStatus();
    else
        m_main.Get();
    // The main read is the navigation group's read, so its outcome is handed over here.
    navigation->Took(m_main.NavigationRead());
    // Tracks the group read most recently, letting ApplySteps skip one re-read.
    m_lastRead = navigation->Name();
    // A failed navigation read counts only when navigation was asked for.
    Result worst = navigation->ReadOK() || !names.contains(navigation->Name())
                       ? Result::Ok
                       : Result::FaultReported;
    for (const auto& group : m_groups->all) {
        // Held is judged after the main read, so a group the firmware lacks costs no exchange.
        if (group.get() == navigation || !names.contains(group->Name()) || !group->Held())
            continue;
        // Cancel is seen only between groups; a read already begun runs to its end.
        if (m_cancelled)
            return Result::Cancelled;
        Step(QStringLiteral("Read %1").arg(group->Name()));
        const Result code = group->Read();
        m_lastRead = group->Name();
        // The first failure is kept, not the last.
        if (code != Result::Ok && worst == Result::Ok)
            worst = code;
    }
    return m_cancelled ? Result::Cancelled : worst;
}

Result UnitConfigJob::SaveSteps(const QStringList& groups, UnitConfiguration* out) {
    m_cancelled = false;
    m_problems.clear();
    QStringList names;
    // An empty list means every group, in ConfigGroups order.
    for (const ConfigGroupInfo& info : ConfigGroups())
        if (groups.isEmpty() || groups.contains(info.name))
            names << info.name;
    m_step = 0;
    m_steps = StepsToRead(names);
    m_clock.start();
    const Result code = ReadGroups(names, true);
    // An empty progress clears the step display.
    m_view.ShowStep({});

    UnitConfiguration config;
    // UTC with milliseconds and a trailing Z.
    config.savedAt =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ"));
    config.savedFrom.serialNumber = m_objects.genStatus.SerialNumber();
    config.savedFrom.firmware = m_objects.firmware.Caption();
    config.savedFrom.typeNumber = m_objects.genStatus.TypeNumber();
    config.savedFrom.programVersion = AppIdentity::VersionText();
    for (const QString& name : names) {
        GroupAccess* group = m_groups->Find(name);
        // A group the unit lacks is a problem only when the caller named groups; saving everything
        // skips it quietly.
        if (!group->Held()) {
            if (!groups.isEmpty())
                m_problems << QStringLiteral("%1: this unit's firmware holds no %1").arg(name);
            continue;
        }
        if (!group->ReadOK()) {
            m_problems << QStringLiteral("%1: not read").arg(name);
            continue;
        }
        ConfigSection& section = config.AddSection(name);
        const ConfigGroupInfo* info = FindConfigGroup(name);
        for (const QString& key : group->Keys()) {
            const QJsonValue v = group->UnitValue(key);
            // Only what can be applied again: a state the unit reports but that is never set
            // ("not fitted") is left out.
            const ConfigFieldInfo* field = info->Find(key);
            // A value is saved only when it is set and passes both the file's field check and this
            // unit's check, so the file can be applied again.
            if (!v.isNull() && !v.isUndefined() && field && field->check(v).ok() &&
                group->Check(key, v).ok())
                section.values << ConfigValue{key, v, {}};
        }
    }
    *out = config;
    // out holds whatever was read even when the read failed, and the read code wins over later
    // problems.
    if (code != Result::Ok)
        return code;
    return m_problems.isEmpty() ? Result::Ok : Result::FaultReported;
}

namespace {
// Rows come in Groups order and, within a group, in file order; sections for names no group has
// produce no rows.
QList<ConfigRow> CompareRows(const UnitConfiguration& file,
                             const std::vector<std::unique_ptr<GroupAccess>>& groups) {
    QList<ConfigRow> rows;
    for (const auto& group : groups) {
        const ConfigSection* section = file.Section(group->Name());
        if (!section)
            continue;
        for (const ConfigValue& v : section->values) {
            ConfigRow row;
            row.group = group->Name();
            row.key = v.key;
            row.file = v.value;
            row.state = group->StateOf(v.key, v.value, &row.note);
            row.unit = group->UnitValue(v.key);
            rows << row;
        }
    }
    return rows;
}
} // namespace

Result UnitConfigJob::CompareSteps(const UnitConfiguration& file, QList<ConfigRow>* rows) {
    m_cancelled = false;
    m_problems.clear();
    QStringList names;
    for (const ConfigSection& s : file.sections)
        names << s.group;
    m_step = 0;
    m_steps = StepsToRead(names);
    m_clock.start();
    // Compare uses the plain Get, so the unit's identity is not read again.
    const Result code = ReadGroups(names, false);
    m_view.ShowStep({});
    *rows = CompareRows(file, m_groups->all);
    return code;
}

Result UnitConfigJob::ApplySteps(const UnitConfiguration& file, bool dryRun,
                                 QList<ConfigRow>* rows) {
    m_cancelled = false;
    m_problems.clear();
    m_written.clear();
    QStringList names;
    for (const ConfigSection& s : file.sections)
        names << s.group;
    m_step = 0;
    // A first estimate of read plus read-back; it is recomputed once the number of groups to write
    // is known.
    m_steps = StepsToRead(names) * 2;
    m_clock.start();
    const Result readCode = ReadGroups(names, false);
    *rows = CompareRows(file, m_groups->all);
    if (readCode != Result::Ok) {
        m_view.ShowStep({});
        m_problems << QStringLiteral("the unit could not be read; nothing was written");
        return readCode;
    }

    // Every value against what this unit's firmware allows, before anything is written.
    for (ConfigRow& row : *rows) {
        // Only differing rows are checked, because only their groups are written.
        if (row.state != ConfigRow::State::Differs)
            continue;
        const FieldParse checked = m_groups->Find(row.group)->Check(row.key, row.file);
        if (!checked.ok())
            m_problems << QStringLiteral("%1: %2").arg(row.group, checked.message);
    }
    // One refused value blocks the whole apply before any write.
    if (!m_problems.isEmpty()) {
        m_view.ShowStep({});
        return Result::ValidationShown;
    }
    // Each group once, in the order of its first differing row.
    QStringList toWrite;
    for (const ConfigRow& row : *rows)
        if (row.state == ConfigRow::State::Differs && !toWrite.contains(row.group))
            toWrite << row.group;
    // A dry run ends after the checks with rows carrying no check mark, so RecordRows lists them
    // as differences.
    if (dryRun || toWrite.isEmpty()) {
        m_view.ShowStep({});
        return Result::Ok;
    }
    // The depth password, where the depth window asks for one (a new zero offset or sensor),
    // is asked and checked before anything is written: a wrong one writes nothing.
    auto* depth = static_cast<DepthAccess*>(m_groups->Find(QStringLiteral("depth")));
    depth->UsePassword(std::nullopt);
    bool needsPassword = false;
    // The fields whose change the depth window guards with its password.
    for (const ConfigRow& row : *rows) {
        if (row.group != depth->Name() || row.state != ConfigRow::State::Differs)
            continue;
        const FieldInfo<clsDepth>* field = DepthFields().Find(row.key);
        // A change of zero offset or sensor asks for the password; other depth fields do not.
        needsPassword = needsPassword || (field && (field->param == clsDepth::ZeroOffsetParam ||
                                                    field->param == clsDepth::SensorParam));
    }
    if (needsPassword) {
        const std::optional<QString> typed = m_view.AskDepthPassword();
        const clsSettings* settings = services().settings;
        // No settings means no stored hash to compare with, so the password is refused.
        if (!typed || !settings || !IsDepthPassword(*typed, settings->DepthPasswordHash())) {
            m_problems << QStringLiteral("depth: the depth password is wrong or was not given; "
                                         "nothing was written");
            m_view.ShowStep({});
            return Result::ValidationShown;
        }
        depth->UsePassword(typed);
    }

    // With 3 steps done, 2 groups to write and a read-back of 3, the total becomes 8.
    m_steps = m_step + int(toWrite.size()) + StepsToRead(names);
    bool allWritten = true;
    for (const auto& group : m_groups->all) {
        if (!toWrite.contains(group->Name()))
            continue;
        if (m_cancelled)
            break;
        Step(QStringLiteral("Write %1").arg(group->Name()));
        const ConfigSection* section = file.Section(group->Name());
        // As the group's window: read, edit, Set. Reading or writing another group since may
        // have refreshed what this one holds; the group read last is still as it was read.
        const Result reread = m_lastRead == group->Name() ? Result::Ok : group->Read();
        // Cleared so any later group is read again.
        m_lastRead.clear();
        if (m_cancelled)
            break;
        if (reread != Result::Ok) {
            m_problems << QStringLiteral("%1: not read again before writing").arg(group->Name());
            allWritten = false;
            break;
        }
        bool entered = true;
        // Every value the group holds is entered, including those already Same; values it does not
        // hold are skipped.
        for (const ConfigValue& v : section->values) {
            QString note;
            const ConfigRow::State state = group->StateOf(v.key, v.value, &note);
            if (state == ConfigRow::State::NotHeld)
                continue;
            QString why;
            if (!group->Enter(v.key, v.value, &why)) {
                m_problems << QStringLiteral("%1: %2").arg(group->Name(), why);
                entered = false;
                // The first refused value stops this group and every group after it.
                break;
            }
        }
        if (!entered) {
            allWritten = false;
            break;
        }
        QString why;
        const bool written = group->Write(&why);
        if (written) {
            m_written << group->Name();
        } else {
            // why may be empty, in which case only "not written" is shown.
            m_problems << QStringLiteral("%1: not written%2")
                              .arg(group->Name(), why.isEmpty() ? QString() : ": " + why);
            allWritten = false;
            // A unit that refused a write is not written to further: read back what it holds.
            break;
        }
    }

    // Whatever happened, what the unit now holds is read back and set against the file.
    const bool cancelled = m_cancelled;
    // Cleared so the read-back runs even after a cancel, which is still reported through
    // cancelled.
    m_cancelled = false;
    const Result backCode = ReadGroups(names, false);
    m_view.ShowStep({});
    QList<ConfigRow> after = CompareRows(file, m_groups->all);
    bool allVerified = true;
    for (qsizetype i = 0; i < after.size(); ++i) {
        ConfigRow& row = after[i];
        // Both lists come from the same file in the same group order, so index i is the same
        // field; a row that differed before is checked even if its group was never written.
        const bool wasApplied = rows->value(i).state == ConfigRow::State::Differs;
        if (!wasApplied)
            continue;
        if (row.state == ConfigRow::State::Same) {
            row.check = ConfigRow::Check::Verified;
        } else {
            row.check = ConfigRow::Check::NotVerified;
            allVerified = false;
            if (row.note.isEmpty())
                row.note = QStringLiteral("the unit holds %1").arg(ConfigFile::ValueText(row.unit));
        }
    }
    *rows = after;
    // Cancel comes first, then a failed read-back, then a failed write, then any unverified value.
    if (cancelled)
        return Result::Cancelled;
    if (backCode != Result::Ok)
        return backCode;
    if (!allWritten)
        return Result::FaultReported;
    return allVerified ? Result::Ok : Result::FaultReported;
}

// ---- records ---------------------------------------------------------------------------

Result UnitConfigJob::Save(const QStringList& groups, UnitConfiguration* out) {
    // The record's outcome is set by finish with the save's code.
    Operation record(QStringLiteral("config"));
    const Result code = SaveSteps(groups, out);
    record.details()["action"] = QStringLiteral("save");
    record.details()["file"] = m_fileName;
    QStringList saved;
    // Groups come from the saved sections, so only groups actually saved are listed.
    for (const ConfigSection& section : out->sections)
        saved << section.group;
    record.details()["groups"] = QJsonArray::fromStringList(saved);
    record.setSummary(QStringLiteral("saved %1").arg(saved.join(QStringLiteral(", "))));
    record.finish(code);
    return code;
}

Result UnitConfigJob::Compare(const UnitConfiguration& file, QList<ConfigRow>* rows) {
    const Result code = CompareSteps(file, rows);
    RecordRows(QStringLiteral("compare"), *rows, code);
    return code;
}

Result UnitConfigJob::Apply(const UnitConfiguration& file, bool dryRun, QList<ConfigRow>* rows) {
    const Result code = ApplySteps(file, dryRun, rows);
    RecordRows(dryRun ? QStringLiteral("compare") : QStringLiteral("apply"), *rows, code);
    return code;
}

// Rows with a check mark were applied and are recorded as values; other differing rows go to
// differences, so after a dry run every difference is listed there.
void UnitConfigJob::RecordRows(const QString& action, const QList<ConfigRow>& rows, Result code) {
    Operation record(QStringLiteral("config"));
    record.details()["action"] = action;
    record.details()["file"] = m_fileName;
    QJsonArray differences;
    int applied = 0;
    int verified = 0;
    for (const ConfigRow& row : rows) {
        const QString field = row.group + QLatin1Char('.') + row.key;
        if (row.check != ConfigRow::Check::None) {
            ++applied;
            const bool ok = row.check == ConfigRow::Check::Verified;
            verified += ok ? 1 : 0;
            // What the unit held before is not kept past the read-back: the file's value is
            // what was written.
            record.addValue(field, QString(), ConfigFile::ValueText(row.file), ok);
        } else if (row.state == ConfigRow::State::Differs) {
            differences.append(QJsonObject{{"field", field},
                                           {"file", ConfigFile::ValueText(row.file)},
                                           {"unit", ConfigFile::ValueText(row.unit)}});
        }
    }
    record.details()["differences"] = differences;
    if (!m_problems.isEmpty())
        record.details()["problems"] = QJsonArray::fromStringList(m_problems);
    // For an apply this gives, for example, "3 of 4 applied values verified"; otherwise it counts
    // the differences.
    QString summary =
        action == QLatin1String("apply")
            ? QStringLiteral("%1 of %2 applied values verified").arg(verified).arg(applied)
            : QStringLiteral("%1 values differ").arg(differences.size());
    // Only the file's name is added, not its folder.
    if (!m_fileName.isEmpty())
        summary += QStringLiteral(" (%1)").arg(QFileInfo(m_fileName).fileName());
    record.setSummary(summary);
    record.finish(code);
}
