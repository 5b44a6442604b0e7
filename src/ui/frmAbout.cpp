/*
 * Shows a modal About dialog with a drawn logo, the full version built from the version text and
 * revision, and the company name. OK accepts the dialog. The products button shows the list of
 * supported products in a message box through the program's prompter.
 */
#include "ui/frmAbout.h"

#include "core/Prompter.h"
#include "core/Services.h"
#include "tasks/AppIdentity.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A transponder body with sound rings, drawn rather than shipped as a bitmap.
QPixmap DrawLogo() {
    // 72 by 72 pixels on a transparent fill, centred on (36, 36).
    QPixmap pix(72, 72);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 90, 160), 3));
    // Radii 14, 23 and 32; the next step, 41, ends the loop. Qt angles are in sixteenths of a
    // degree counter-clockwise from three o'clock, so each arc runs from 30 to 150 degrees, above
    // the centre.
    for (int r = 14; r <= 32; r += 9)
        p.drawArc(QRectF(36 - r, 36 - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 160, 0));
    // Body from x 28 to 44 and y 30 to 66, with a dark band over its lowest 6 pixels (x 30 to 42).
    p.drawRoundedRect(QRectF(28, 30, 16, 36), 6, 6);
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(30, 60, 12, 6));
    return pix;
}
} // namespace

frmAbout::frmAbout(const QString& versionText, int revision, const QString& company,
                   QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle("About");
    setModal(true);

    auto* fraAbout = new QGroupBox(this);
    fraAbout->setObjectName("fraAbout");
    imgLogo = new QLabel(fraAbout);
    imgLogo->setObjectName("imgLogo");
    imgLogo->setPixmap(DrawLogo());
    lblProduct = new QLabel(AppIdentity::FullVersion(versionText, revision), fraAbout);
    lblProduct->setObjectName("lblProduct");
    QFont bold = lblProduct->font();
    bold.setBold(true);
    // The product line is bold and 1.3 times the label's default point size.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lblProduct->setFont(bold);
    lblCompany = new QLabel(company, fraAbout);
    lblCompany->setObjectName("lblCompany");

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblProduct);
    texts->addWidget(lblCompany);
    texts->addStretch(1);
    auto* frameLayout = new QHBoxLayout(fraAbout);
    frameLayout->addWidget(imgLogo);
    frameLayout->addSpacing(12);
    frameLayout->addLayout(texts, 1);

    cmdOK = new QPushButton("&OK", this);
    cmdOK->setObjectName("cmdOK");
    // Enter closes the dialog even when the products button has the focus.
    cmdOK->setDefault(true);
    cmdProducts = new QPushButton("&Products Supported...", this);
    cmdProducts->setObjectName("cmdProducts");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdProducts);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraAbout);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdProducts, &QPushButton::clicked, this, [this] { cmdProducts_Click(); });
}

void frmAbout::cmdProducts_Click() {
    services().prompter->message("Products supported", AppIdentity::ProductsSupportedText(),
                                 MsgButtons::Ok, MsgIcon::Information);
}
