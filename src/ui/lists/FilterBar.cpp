#include "ui/lists/FilterBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>

namespace harvix {

FilterBar::FilterBar(QWidget* parent)
    : QWidget(parent), m_field(new QLineEdit(this)),
      m_regex(new QCheckBox(tr("Regular expression"), this)), m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("FilterBar"));
    m_field->setObjectName(QStringLiteral("FilterEdit"));
    m_regex->setObjectName(QStringLiteral("FilterRegex"));
    m_close->setObjectName(QStringLiteral("FilterClose"));
    m_field->setPlaceholderText(tr("Filter"));
    m_field->setAccessibleName(tr("Filter"));
    m_field->setAccessibleDescription(tr("Shows only the rows that contain this text"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setToolTip(tr("Close the filter (Esc)"));
    m_close->setAccessibleName(tr("Close the filter"));
    m_close->setAutoRaise(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_regex);
    layout->addWidget(m_close);
    setFocusProxy(m_field);
    m_field->installEventFilter(this);
    m_regex->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &FilterBar::Apply);
    connect(m_regex, &QCheckBox::toggled, this, &FilterBar::Apply);
    connect(m_close, &QToolButton::clicked, this, &FilterBar::Close);
    hide();
}

void FilterBar::Open()
{
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FilterBar::Close()
{
    // Tests the text, not its validity: after "a" and then "a(" as a regular expression, the
    // filter "a" is still in force, so Changed must go out to lift it.
    const bool wasFiltering = !m_field->text().isEmpty();
    {
        // Blocked so that clearing does not run Apply, which would emit Changed a second time.
        const QSignalBlocker quiet(m_field);
        m_field->clear();
    }
    ShowValid(true);
    hide();
    if (wasFiltering)
        emit Changed(QString(), IsRegex());
    emit Closed();
}

QString FilterBar::Text() const
{
    return m_field->text();
}

bool FilterBar::IsRegex() const
{
    return m_regex->isChecked();
}

void FilterBar::Apply()
{
    const QString text = m_field->text();
    if (IsRegex() && !QRegularExpression(text).isValid()) {
        ShowValid(false);
        return;
    }
    ShowValid(true);
    emit Changed(text, IsRegex());
}

void FilterBar::ShowValid(bool valid)
{
    if (valid == m_valid)
        return;
    m_valid = valid;
    TintField();
    m_field->setToolTip(valid ? QString() : tr("Not a valid regular expression"));
}

void FilterBar::TintField()
{
    // An empty palette gives the field back the one it inherits, and it follows a change of
    // theme again.
    if (m_valid) {
        m_field->setPalette(QPalette());
        return;
    }
    // Red mixed into the field's own background: the light pink of a light theme, a dark red
    // under a dark one, so the text in its own colour stays readable on either.
    QPalette tinted = palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor base = tinted.color(group, QPalette::Base);
        const auto mix = [](int from, int to) { return from + (to - from) * 55 / 255; };
        tinted.setColor(group, QPalette::Base,
                        QColor(mix(base.red(), 255), mix(base.green(), 0), mix(base.blue(), 0)));
    }
    m_field->setPalette(tinted);
}

void FilterBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_valid)
        TintField();
}

bool FilterBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        const bool onward = watched == m_field && key->modifiers() == Qt::NoModifier &&
                            (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return ||
                             key->key() == Qt::Key_Enter);
        if (escape || onward) {
            // Claimed before a window shortcut or a default button takes it.
            event->accept();
            // Qt sends ShortcutOverride first and, once that is accepted, the same key as a
            // KeyPress. Acting on the second alone keeps Close and ToList from running twice for
            // one key.
            if (event->type() == QEvent::KeyPress) {
                if (escape)
                    Close();
                else
                    emit ToList();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace harvix
