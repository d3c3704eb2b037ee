#pragma once

#include <QDialog>

class QPushButton;

namespace harvix {

// The About box: the program's name, its version, its copyright and licence.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QPushButton* OkBtn = nullptr;
};

} // namespace harvix
