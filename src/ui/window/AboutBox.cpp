#include "ui/window/AboutBox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace harvix {
namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int pixelSize, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // Laid out rather than placed: its first 273 x 153 is the least the box takes, and it
    // grows with its texts, so none is cut off whatever the font and the scale.
    auto* infoPanel = new QFrame(this);
    infoPanel->setObjectName(QStringLiteral("InfoPanel"));
    infoPanel->setFrameShape(QFrame::Panel);
    infoPanel->setFrameShadow(QFrame::Sunken);
    infoPanel->setMinimumSize(242, 103);
    auto* texts = new QVBoxLayout(infoPanel);
    texts->setContentsMargins(8, 6, 8, 6);
    texts->setSpacing(4);
    texts->addWidget(MakeLabel(infoPanel, "Label1", QStringLiteral("Harvix"), 21, false));
    texts->addWidget(MakeLabel(infoPanel, "Label2",
                               tr("Version %1").arg(QStringLiteral(HARVIX_VERSION)), 16, true));
    texts->addWidget(MakeLabel(infoPanel, "Label3",
                               tr("Copyright (C) 2026 The Harvix developers.\nMIT licence"), 13,
                               false));
    texts->addStretch(1);

    auto* okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("OkBtn"));
    okButton->setMinimumSize(75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // Escape rejects a QDialog already, so the one button is both default and cancel.

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 10, 15, 7);
    layout->setSpacing(8);
    layout->addWidget(infoPanel);
    layout->addWidget(okButton, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace harvix
