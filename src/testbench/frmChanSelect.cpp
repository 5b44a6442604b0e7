/*
 * Lays out the channel-selection dialog and hands every operator action to the ChanSelect logic
 * object, then calls Refresh to redraw. Refresh reads the kind, the check states and the title
 * from settings, and the two lists and the file label from the logic. The widgets therefore show
 * what was stored, not merely what was clicked. Open runs once in the constructor, before the
 * first Refresh. OK calls Ok and then accepts. Cancel, Escape and the close box all pass through
 * reject, which calls Cancel first.
 */
#include "testbench/frmChanSelect.h"

#include "config/clsSettings.h"
#include "core/Services.h"
#include "testbench/frmToneboxParams.h"
#include "widgets/WidgetKit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

frmChanSelect::frmChanSelect(ProgramObjects& objects, QWidget* parent)
    : QDialog(parent), m_logic(objects) {
    setObjectName(QStringLiteral("frmChanSelect"));
    setWindowTitle(QLatin1String(ChanSelectText::Caption));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* menus = new QMenuBar(this);
    QMenu* file = menus->addMenu(QStringLiteral("&File"));
    QAction* mnuNew = file->addAction(QStringLiteral("&New Test Channel File"));
    QAction* mnuOpen = file->addAction(QStringLiteral("&Open Test Channel File..."));
    QAction* mnuSave = file->addAction(QStringLiteral("&Save"));
    QAction* mnuSaveAs = file->addAction(QStringLiteral("Save &As..."));
    QMenu* settings = menus->addMenu(QStringLiteral("&Settings"));
    QAction* mnuTonebox = settings->addAction(QStringLiteral("&Tonebox Parameters..."));
    mnuNew->setObjectName(QStringLiteral("mnuNew"));
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuSaveAs->setObjectName(QStringLiteral("mnuSaveAs"));
    mnuTonebox->setObjectName(QStringLiteral("mnuToneboxParams"));
    layout->setMenuBar(menus);

    auto* kinds = new QGroupBox(this);
    auto* kindRow = new QHBoxLayout(kinds);
    // Three radio buttons map to kinds 1 to 3, each one's index plus one.
    for (int i = 0; i < 3; ++i) {
        m_opt[i] = new QRadioButton(QString::fromLatin1(ChanSelectText::KindCaptions[i]), kinds);
        m_opt[i]->setObjectName(QStringLiteral("optChanType_%1").arg(i));
        kindRow->addWidget(m_opt[i]);
        // toggled fires for the button being turned off as well as the one turned on. Only the
        // "on" signal is acted on, so SetKind runs once per change; choosing the second button
        // calls SetKind(2).
        connect(m_opt[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            m_logic.SetKind(i + 1);
            Refresh();
        });
    }
    layout->addWidget(kinds);

    auto* lists = new QGridLayout;
    m_lstChansToSelect = new QListWidget(this);
    m_lstChansToSelect->setObjectName(QStringLiteral("lstChansToSelect"));
    m_lstTestChannels = new QListWidget(this);
    m_lstTestChannels->setObjectName(QStringLiteral("lstTestChannels"));
    auto* buttons = new QVBoxLayout;
    QPushButton* cmdAdd = WidgetKit::Button(this, "cmdAdd", "&Add", nullptr);
    QPushButton* cmdDelete = WidgetKit::Button(this, "cmdDelete", "&Delete", nullptr);
    QPushButton* cmdClear = WidgetKit::Button(this, "cmdClear", "Cl&ear List", nullptr);
    QPushButton* cmdSort = WidgetKit::Button(this, "cmdSort", "So&rt List", nullptr);
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdClear, cmdSort})
        buttons->addWidget(b);
    buttons->addStretch(1);
    lists->addWidget(m_lstChansToSelect, 0, 0);
    lists->addLayout(buttons, 0, 1);
    lists->addWidget(m_lstTestChannels, 0, 2);
    layout->addLayout(lists);

    m_chkChangeViaRS232 = new QCheckBox(QLatin1String(ChanSelectText::ViaRS232), this);
    m_chkChangeViaRS232->setObjectName(QStringLiteral("chkChangeViaRS232"));
    m_chkLoop = new QCheckBox(QLatin1String(ChanSelectText::Loop), this);
    m_chkLoop->setObjectName(QStringLiteral("chkLoop"));
    m_chkCCFEnable = new QCheckBox(QLatin1String(ChanSelectText::CcfOnly), this);
    m_chkCCFEnable->setObjectName(QStringLiteral("chkCCFEnable"));
    layout->addWidget(m_chkChangeViaRS232);
    layout->addWidget(m_chkLoop);
    layout->addWidget(m_chkCCFEnable);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(WidgetKit::Label(this, QStringLiteral("lblTestName"), "Test Name"));
    m_txtTestName = new QLineEdit(this);
    m_txtTestName->setObjectName(QStringLiteral("txtTestName"));
    nameRow->addWidget(m_txtTestName);
    layout->addLayout(nameRow);
    m_lblChanFile = WidgetKit::Label(this, QStringLiteral("lblChanFile"), "");
    layout->addWidget(m_lblChanFile);

    auto* foot = new QHBoxLayout;
    QPushButton* cmdOK = WidgetKit::Button(this, "cmdOK", "&OK", nullptr);
    QPushButton* cmdCancel = WidgetKit::Button(this, "cmdCancel", "&Cancel", nullptr);
    foot->addStretch(1);
    foot->addWidget(cmdOK);
    foot->addWidget(cmdCancel);
    layout->addLayout(foot);

    // Add and a double-click share this handler. It passes the current row of the offered list,
    // which is -1 when no row is current.
    auto addSelected = [this] {
        m_logic.Add(m_lstChansToSelect->currentRow());
        Refresh();
    };
    connect(cmdAdd, &QPushButton::clicked, this, addSelected);
    connect(m_lstChansToSelect, &QListWidget::itemDoubleClicked, this, addSelected);
    connect(cmdDelete, &QPushButton::clicked, this, [this] {
        m_logic.Delete(m_lstTestChannels->currentRow());
        Refresh();
    });
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        m_logic.Clear();
        Refresh();
    });
    connect(cmdSort, &QPushButton::clicked, this, [this] {
        m_logic.Sort();
        Refresh();
    });
    // The check boxes and the title change the logic without a Refresh. What they set shows in the
    // widgets again on the next Refresh.
    connect(m_chkChangeViaRS232, &QCheckBox::toggled, this,
            [this](bool on) { m_logic.SetViaRS232(on); });
    connect(m_chkLoop, &QCheckBox::toggled, this, [this](bool on) { m_logic.SetLoop(on); });
    connect(m_chkCCFEnable, &QCheckBox::toggled, this,
            [this](bool on) { m_logic.SetCcfOperatorOnly(on); });
    connect(m_txtTestName, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_logic.SetTitle(text); });
    connect(mnuNew, &QAction::triggered, this, [this] {
        m_logic.NewFile();
        Refresh();
    });
    connect(mnuOpen, &QAction::triggered, this, [this] {
        m_logic.OpenFile();
        Refresh();
    });
    // Save and Save As are wired to the same call, so they act alike here.
    for (QAction* save : {mnuSave, mnuSaveAs})
        connect(save, &QAction::triggered, this, [this] {
            m_logic.Save();
            Refresh();
        });
    // The tonebox window opens on its own, and this dialog is not refreshed afterwards.
    connect(mnuTonebox, &QAction::triggered, this, [this] { frmToneboxParams::Run(this); });
    // Ok runs before accept, so the logic has finished its work before Run's exec returns.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        m_logic.Ok();
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &frmChanSelect::reject);

    // Open must come before the first Refresh so that the widgets show the loaded list and
    // settings.
    m_logic.Open();
    Refresh();
}

void frmChanSelect::Refresh() {
    const clsSettings& s = *services().settings;
    // Each widget set below is blocked for the rest of this scope. Otherwise setChecked or setText
    // would fire the handlers above and feed the values back into the logic; a radio button would
    // call SetKind and Refresh again from inside Refresh.
    const QSignalBlocker b0(m_opt[0]), b1(m_opt[1]), b2(m_opt[2]), b3(m_chkChangeViaRS232),
        b4(m_chkLoop), b5(m_chkCCFEnable), b6(m_txtTestName);
    // A kind of 1 to 3 checks the matching button; any other value leaves all three unchecked.
    const int kind = s.TestChanType();
    for (int i = 0; i < 3; ++i)
        m_opt[i]->setChecked(kind == i + 1);
    m_chkChangeViaRS232->setChecked(s.RS232ChanChange());
    m_chkChangeViaRS232->setEnabled(!m_logic.ViaRS232Locked());
    m_chkLoop->setChecked(s.TestChanLoop());
    m_chkCCFEnable->setChecked(s.CCFOperatorOnly());
    m_chkCCFEnable->setEnabled(m_logic.CcfEnabled());
    // If the stored title equals the box's text apart from surrounding spaces, the box is left
    // untouched. This keeps the spaces the operator is still typing.
    if (m_txtTestName->text().trimmed() != s.TestTitle())
        m_txtTestName->setText(s.TestTitle());
    // The offered list's current row is kept across the clear and reload. The test list's row is
    // not restored.
    const int left = m_lstChansToSelect->currentRow();
    m_lstChansToSelect->clear();
    m_lstChansToSelect->addItems(m_logic.OfferedLabels());
    m_lstChansToSelect->setCurrentRow(left);
    m_lstTestChannels->clear();
    m_lstTestChannels->addItems(m_logic.TestLabels());
    m_lblChanFile->setText(m_logic.FileLabel());
}

// Cancel runs before the dialog closes, so every way of dismissing the dialog besides OK goes
// through it.
void frmChanSelect::reject() {
    m_logic.Cancel();
    QDialog::reject();
}

void frmChanSelect::Run(ProgramObjects& objects, QWidget* parent) {
    frmChanSelect window(objects, parent);
    window.exec();
}
