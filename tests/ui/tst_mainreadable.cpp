/*
 * Checks the main window's readability and layout stability, filling it directly through
 * ShowNavigation, ShowField, MarkStale, ShowStatus and ApplyEnabling with FakeServices in place
 * and no unit. The readability test walks every label, combo box and line edit that would show and
 * measures its contrast with WidgetKit::ContrastRatio. The palette group it uses matches each
 * widget's enabled state. A separate table pins down that formula on colour pairs with known
 * ratios. The layout test records button and window geometry on an empty window, then compares it
 * with the same window after values, a long status and a step have been shown.
 */
#include "support/FakeServices.h"
#include "tasks/MainSequence.h"
#include "ui/frmMain.h"
#include "widgets/WidgetKit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

// Registering FieldColour lets QTest data columns and QFETCH carry it.
Q_DECLARE_METATYPE(FieldColour)

// The main window stays readable and steady: every value and label at 4.5:1 or better in every
// state and colour, and nothing moves while values arrive.
class TstMainReadable : public QObject {
    Q_OBJECT

    static constexpr double kMinimum = 4.5;

    // The contrast a widget's text is drawn with, in the colour group of its state.
    static double ContrastOf(QWidget* w) {
        // Polishing first applies any style sheet to the palette, so the colours read are the ones
        // that are actually drawn.
        w->ensurePolished();
        const QPalette p = w->palette();
        // A disabled widget draws with the Disabled group, so busy frames are judged by the
        // colours they really show.
        const QPalette::ColorGroup group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
        return WidgetKit::ContrastRatio(p.color(group, w->foregroundRole()),
                                        p.color(group, w->backgroundRole()));
    }

    // Every label, list and entry box of the window that is shown, with its contrast.
    static QStringList Unreadable(frmMain& w) {
        QStringList out;
        QList<QWidget*> widgets;
        for (QLabel* l : w.findChildren<QLabel*>())
            widgets << l;
        for (QComboBox* c : w.findChildren<QComboBox*>())
            widgets << c;
        for (QLineEdit* e : w.findChildren<QLineEdit*>())
            widgets << e;
        for (QWidget* widget : widgets) {
            // isVisibleTo(&w) asks whether the widget would show along with the window. Children
            // of hidden navigation frames are skipped even though the window itself is never
            // shown.
            if (!widget->isVisibleTo(&w))
                continue;
            const double ratio = ContrastOf(widget);
            // Each failure is reported as the object name and its ratio to two decimals, for
            // example "2.61:1" for grey on white.
            if (ratio < kMinimum)
                out << QString("%1 %2:1").arg(widget->objectName()).arg(ratio, 0, 'f', 2);
        }
        return out;
    }

    static NavigationDisplay FilledNavigation(int scheme, int32_t addressColour) {
        NavigationDisplay d;
        d.scheme = scheme;
        d.chanType = 1;
        d.replyType = 2;
        d.addressText = "0401";
        d.addressColour = addressColour;
        const QStringList channels{"B03", "B12", "MF3", "MF5 (Spanwave reply channel)"};
        d.programmed = {channels, 3};
        d.dualMode = {channels, 1};
        d.hprChans = {channels, 2};
        d.intChans = {channels, 3};
        d.replyChans = {channels, 3};
        d.endcapText = "B07";
        return d;
    }

    // Only navigation frame `scheme` shows, as the enabling has it.
    static QMap<QString, ControlState> SchemeShown(int scheme, bool enabled) {
        QMap<QString, ControlState> states;
        // Frames 0 to 4 are all set, so exactly one navigation frame is visible, while the four
        // common frames always show and share the same enabling.
        for (int i = 0; i <= 4; ++i)
            states[QString("fraNavScheme%1").arg(i)] = ControlState{enabled, i == scheme};
        for (const char* name : {"fraStatus", "fraVoltage", "fraChanScheme", "fraReplyType"})
            states[name] = ControlState{enabled, true};
        return states;
    }

    static void FillValues(frmMain& w, FieldColour colour, bool stale) {
        const QList<QPair<QString, QString>> values = {
            {"lblFirmware", "V2.05F"},          {"lblTxFirmware", "Tx V2.05F"},
            {"lblTypeNumber", "5130-123-05-1"}, {"lblSerialNumber", "SN00000000012345"},
            {"lblDepthOnOff", "Status ON"},     {"lblVoltage", "3.60 V (Lithium)"}};
        for (const auto& [field, text] : values) {
            // A stale field is marked after it is shown, so the stale look is applied on top of
            // the given colour.
            w.ShowField(field, text, colour);
            if (stale)
                w.MarkStale(field, true);
        }
    }

    static QMap<QString, QRect> Geometry(frmMain& w) {
        QMap<QString, QRect> out;
        for (const char* name : {"cmdStatus", "cmdRead", "cmdSet", "cmdExit", "cmdVoltage"}) {
            auto* b = w.findChild<QPushButton*>(name);
            // Positions are mapped to window coordinates, so a shift of any enclosing frame also
            // counts as movement.
            out[name] = QRect(b->mapTo(&w, QPoint(0, 0)), b->size());
        }
        // The window is recorded at the origin, so only a change in its size counts.
        out["window"] = QRect(QPoint(), w.size());
        return out;
    }

private slots:
    void everyTextReadable_data() {
        QTest::addColumn<FieldColour>("colour");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("scheme");
        QTest::addColumn<int>("addressColour");
        const QList<QPair<const char*, FieldColour>> colours = {{"awaiting", FieldColour::Awaiting},
                                                                {"read", FieldColour::Good},
                                                                {"failed", FieldColour::Failed}};
        // The loops give 3 colours × 2 stale × 2 busy × 2 addresses = 24 rows, for example "read
        // stale, busy, address bad". Busy rows use scheme 3 and idle rows scheme 2.
        for (const auto& [name, colour] : colours) {
            for (bool stale : {false, true}) {
                for (bool busy : {false, true}) {
                    const int scheme = busy ? 3 : 2;
                    for (int address : {0xFFFFFF, 0x0000FF}) // the address box: white or red
                        QTest::addRow("%s%s, %s, address %s", name, stale ? " stale" : "",
                                      busy ? "busy" : "idle", address == 0xFFFFFF ? "good" : "bad")
                            << colour << stale << busy << scheme << address;
                }
            }
        }
    }
    void everyTextReadable() {
        QFETCH(FieldColour, colour);
        QFETCH(bool, stale);
        QFETCH(bool, busy);
        QFETCH(int, scheme);
        QFETCH(int, addressColour);
        FakeServices fakes;
        frmMain w;
        w.ShowNavigation(FilledNavigation(scheme, addressColour));
        FillValues(w, colour, stale);
        // Busy: the frames are disabled while the values stay on show.
        w.ApplyEnabling(SchemeShown(scheme, !busy));
        const QStringList unreadable = Unreadable(w);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(", ")));
    }

    // The format hint of the address box, shown as its tool tip, is readable on a bad address:
    // the box's red does not reach the tip.
    void addressHintReadable() {
        FakeServices fakes;
        frmMain w;
        NavigationDisplay d = FilledNavigation(3, 0x0000FF);
        d.addressText = "99";
        d.addressToolTip = " Left 2 digits = Address Code (1-15) and (33-47).";
        w.ShowNavigation(d);
        w.ApplyEnabling(SchemeShown(3, true));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* box = w.findChild<QLineEdit*>("txtAddress");
        // The tip is shown with the box as its widget instead of waiting for a hover, so any
        // palette the box passes on would reach the tip.
        QToolTip::showText(box->mapToGlobal(QPoint(2, 2)), box->toolTip(), box);
        QWidget* tip = nullptr;
        // QTRY_VERIFY polls the lambda until Qt's tooltip label, a top-level widget named
        // "qtooltip_label", is visible.
        QTRY_VERIFY((tip = [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "qtooltip_label" && top->isVisible())
                    return top;
            return static_cast<QWidget*>(nullptr);
        }()));
        tip->ensurePolished();
        const QColor back = tip->palette().color(tip->backgroundRole());
        QVERIFY2(back != QColor(255, 0, 0), qPrintable(back.name()));
        QVERIFY2(ContrastOf(tip) >= kMinimum, qPrintable(QString::number(ContrastOf(tip))));
        QToolTip::hideText();
    }

    // The contrast formula itself, on pairs with known ratios.
    void contrastRatio_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(128, 128, 128) << QColor(128, 128, 128) << 1.0;
        // Each expected ratio is (lighter relative luminance + 0.05) / (darker + 0.05). For black
        // on red this is (0.2126 + 0.05) / 0.05 = 5.25, and for black on magenta (0.2126 + 0.0722
        // + 0.05) / 0.05 = 6.70.
        QTest::newRow("black on magenta") << QColor(Qt::black) << QColor(255, 0, 255) << 6.70;
        QTest::newRow("black on red") << QColor(Qt::black) << QColor(255, 0, 0) << 5.25;
        // At 2.61, grey 160 on white falls below kMinimum, so a value drawn that way would fail
        // everyTextReadable.
        QTest::newRow("grey on white, the busy values")
            << QColor(160, 160, 160) << QColor(Qt::white) << 2.61;
    }
    void contrastRatio() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The expected ratios are rounded to two decimals, so a difference of up to 0.01 is
        // accepted.
        QVERIFY2(qAbs(WidgetKit::ContrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(WidgetKit::ContrastRatio(a, b))));
    }

    // The command buttons and the window keep their place and size from an empty window to a
    // filled one, whichever navigation frame the unit brings.
    void nothingMovesAsValuesArrive_data() {
        QTest::addColumn<int>("scheme");
        for (int scheme = 0; scheme <= 4; ++scheme)
            QTest::addRow("scheme %d", scheme) << scheme;
    }
    void nothingMovesAsValuesArrive() {
        QFETCH(int, scheme);
        FakeServices fakes;
        frmMain w;
        // Every row starts from the same scheme-0 empty window, so each filled scheme is compared
        // with one reference layout.
        w.ApplyEnabling(SchemeShown(0, true));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Processing events lets the pending layout requests run before the geometry is read.
        QCoreApplication::processEvents();
        const QMap<QString, QRect> empty = Geometry(w);

        w.ShowNavigation(FilledNavigation(scheme, 0x0000FF));
        w.ApplyEnabling(SchemeShown(scheme, true));
        FillValues(w, FieldColour::Good, false);
        // This status text is longer than the window is wide, so an unconstrained status would
        // widen the window.
        w.ShowStatus("Written: address 0401, interrogation MF3, reply MF5, and a long status "
                     "text that would widen the window if it could");
        w.ShowStep({5, 16, "Writing the parameter block", 12});
        QCoreApplication::processEvents();
        // A second round handles layout events that the first round posted in turn.
        QCoreApplication::processEvents();
        const QMap<QString, QRect> filled = Geometry(w);
        // Only the keys of the empty map are compared. A key missing from filled would read as an
        // empty QRect and fail.
        for (auto it = empty.begin(); it != empty.end(); ++it)
            QVERIFY2(filled[it.key()] == it.value(),
                     qPrintable(QString("%1 moved from %2,%3 %4x%5 to %6,%7 %8x%9")
                                    .arg(it.key())
                                    .arg(it.value().x())
                                    .arg(it.value().y())
                                    .arg(it.value().width())
                                    .arg(it.value().height())
                                    .arg(filled[it.key()].x())
                                    .arg(filled[it.key()].y())
                                    .arg(filled[it.key()].width())
                                    .arg(filled[it.key()].height())));
    }
};

VUZ_TEST_MAIN(TstMainReadable)
#include "tst_mainreadable.moc"
