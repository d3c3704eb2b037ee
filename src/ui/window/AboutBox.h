#pragma once

#include <QDialog>

namespace harvix {

// The About box: the program's name, its version, its copyright and licence.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);
};

} // namespace harvix
