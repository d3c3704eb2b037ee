/*
 * Builds the About dialog from fixed pixel positions: a sunken panel with three centred labels,
 * and an OK button below it. The widgets are owned by their Qt parents, so nothing here deletes
 * them.
 */
#include "shell/AboutBox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace harvix {
namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, int pixelSize, bool bold, int top)
{
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("Arial"));
    // Sized in pixels to match the fixed geometry; a size in points would change with the screen's
    // resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Three times the font size leaves room for two lines: 13 gives 39, which from top 64 ends
    // exactly at the panel's height of 103. Boxes may overlap, as the text is aligned to the top.
    label->setGeometry(4, top, 234, pixelSize * 3);
    return label;
}

} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(273, 153);

    auto* infoPanel = new QFrame(this);
    infoPanel->setObjectName(QStringLiteral("InfoPanel"));
    infoPanel->setFrameShape(QFrame::Panel);
    infoPanel->setFrameShadow(QFrame::Sunken);
    infoPanel->setGeometry(15, 10, 242, 103);

    MakeLabel(infoPanel, QStringLiteral("Harvix"), 21, false, 8)->setObjectName("Label1");
    MakeLabel(infoPanel, tr("Version %1").arg(QStringLiteral(HARVIX_VERSION)), 16, true, 38)
        ->setObjectName("Label2");
    MakeLabel(infoPanel, tr("Copyright (C) 2026 The Harvix developers.\nMIT licence"), 13, false,
              64)
        ->setObjectName("Label3");

    auto* okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("OkBtn"));
    // Centred: 99 on the left, 75 for the button and 99 on the right add up to 273.
    okButton->setGeometry(99, 121, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // Escape rejects a QDialog already, so the one button is both default and cancel.
}

} // namespace harvix
