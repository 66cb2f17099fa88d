/*
 * Builds a form field from its parameters: an optional label, a box with the editor between prefix
 * and suffix, and a footer for error and counter. Exactly one of m_line and m_multi is created,
 * and the other methods branch on which one it is. The edit signals of both lead to onEdited,
 * which refreshes the counter and, once m_interacted is set, the error. For a multi-line field
 * fitHeight then turns the line count into a fixed height.
 */
#include "ui/kit/text_field_simple_widget.h"

#include "ui/kit/style.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kBoxPadding = 14;
const QColor kFill = QColor::fromRgba(0xFFF5F5F5);
const QColor kError = QColor::fromRgba(0xFFD32F2F);

} // namespace

TextFieldSimpleWidget::TextFieldSimpleWidget(Params params, QWidget* parent)
    : QWidget(parent), m_params(std::move(params)) {
    setObjectName(QStringLiteral("textFieldSimple"));
    const StyleConfig& style = styleConfig();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    if (m_params.label) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("textFieldLabel"));
        label->setTextFormat(Qt::RichText);
        // Rich text serves only to colour the star, so the caller's text is escaped first: "a<b"
        // shows as written.
        QString html = m_params.label->toHtmlEscaped();
        if (m_params.required)
            html += QStringLiteral("<span style=\"color:%1\"> *</span>").arg(CustomStyle::redColor.name());
        label->setText(html);
        label->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; }")
                                 .arg(style.textMedium.css(), CustomStyle::tcHintText.name(QColor::HexArgb)));
        column->addWidget(label);
    }

    auto* box = new QFrame(this);
    // The name is the style sheet's selector, which keeps fill and border on the box. The
    // transparent border takes the same one pixel as the focused one, so the content does not
    // shift when focus comes.
    box->setObjectName(QStringLiteral("textFieldBox"));
    box->setStyleSheet(
        QStringLiteral("#textFieldBox { background: %1; border-radius: %2px; border: 1px solid transparent; }"
                       "#textFieldBox[focused=\"true\"] { border: 1px solid %3; }"
                       "QLineEdit, QPlainTextEdit { background: transparent; border: none; padding: 0; %4 }")
            .arg(m_params.fillColor.value_or(kFill).name(QColor::HexArgb))
            .arg(style.radiusLarge)
            .arg(CustomStyle::mainColor.name())
            .arg(style.textRegular.css()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(kBoxPadding, kBoxPadding, kBoxPadding, kBoxPadding);
    row->setSpacing(10);
    if (m_params.prefix)
        row->addWidget(m_params.prefix, 0, Qt::AlignVCenter);

    const InputFormatters formatters =
        m_params.inputFormatters.value_or(InputFormatters{std::make_shared<DataSafeInputFormatter>()});
    QWidget* input = nullptr;
    if (m_params.multiLine) {
        m_multi = new QPlainTextEdit(box);
        m_multi->setObjectName(QStringLiteral("textFieldEditor"));
        m_multi->setPlaceholderText(m_params.hint.value_or(QString()));
        // Tab goes to the next field instead of into the text.
        m_multi->setTabChangesFocus(true);
        m_multi->document()->setDocumentMargin(0);
        // Without maxLines the editor grows with its text and needs no bar.
        m_multi->setVerticalScrollBarPolicy(m_params.maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        m_multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Set before the handler below is connected, so the initial text emits no textChanged of
        // this field and does not count as typed.
        if (m_params.initialValue)
            m_multi->setPlainText(*m_params.initialValue);
        attachFormatters(m_multi, formatters, m_params.maxLength.value_or(-1));
        // QPlainTextEdit has no signal for user edits alone, so a change while the editor has
        // focus counts as typed. onEdited comes first, so listeners already find the new error
        // text.
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] {
            const bool byUser = m_multi->hasFocus();
            m_interacted = m_interacted || byUser;
            onEdited();
            Q_EMIT textChanged(text());
            if (byUser && m_params.onChanged)
                m_params.onChanged(text());
            fitHeight();
        });
        input = m_multi;
    } else {
        m_line = new QLineEdit(box);
        m_line->setObjectName(QStringLiteral("textFieldEditor"));
        m_line->setPlaceholderText(m_params.hint.value_or(QString()));
        if (m_params.obscureText)
            m_line->setEchoMode(QLineEdit::Password);
        // The limit comes before the text because QLineEdit cuts what it is given: with a limit of
        // 5, "abcdefg" becomes "abcde".
        if (m_params.maxLength)
            m_line->setMaxLength(*m_params.maxLength);
        if (m_params.initialValue)
            m_line->setText(*m_params.initialValue);
        attachFormatters(m_line, formatters);
        connect(m_line, &QLineEdit::textChanged, this, [this](const QString& value) {
            onEdited();
            Q_EMIT textChanged(value);
        });
        // Emitted for user edits but not for setText(), so onChanged stays silent when the program
        // sets the text. onEdited runs here as well, after m_interacted is set, so the first
        // keystroke is validated whichever of the two signals comes first.
        connect(m_line, &QLineEdit::textEdited, this, [this] {
            m_interacted = true;
            onEdited();
            if (m_params.onChanged)
                m_params.onChanged(text());
        });
        if (m_params.textInputAction)
            applyTextInputAction(m_line, *m_params.textInputAction);
        input = m_line;
    }
    applyTextInputType(
        input, m_params.keyboardType.value_or(m_params.multiLine ? TextInputType::multiline : TextInputType::text));
    if (m_params.enabled)
        input->setEnabled(*m_params.enabled);
    unfocusOnTapOutside(input);
    input->installEventFilter(this);
    row->addWidget(input, 1);
    if (m_params.suffix)
        row->addWidget(m_params.suffix, 0, Qt::AlignVCenter);
    column->addWidget(box);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(kBoxPadding, 0, kBoxPadding, 0);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("textFieldError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; }").arg(style.textRegular.css(), kError.name()));
    m_error->hide();
    footer->addWidget(m_error, 1);
    if (m_params.maxLength) {
        m_counter = new QLabel(this);
        m_counter->setObjectName(QStringLiteral("textFieldCounter"));
        m_counter->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 12px; }")
                                     .arg(CustomStyle::tcHintText.name(QColor::HexArgb)));
        footer->addWidget(m_counter, 0, Qt::AlignRight | Qt::AlignTop);
    }
    column->addLayout(footer);

    // Style sheet selectors on a dynamic property are not evaluated again by themselves, hence
    // unpolish and polish. The comparison spares that work when focus moves between other widgets.
    connect(qApp, &QApplication::focusChanged, this, [this, box](QWidget*, QWidget*) {
        const bool focused = editor() && editor()->hasFocus();
        if (box->property("focused").toBool() != focused) {
            box->setProperty("focused", focused);
            box->style()->unpolish(box);
            box->style()->polish(box);
        }
    });
    // Fills the counter; the validator stays out of it, as nothing has been typed yet.
    onEdited();
    fitHeight();
}

TextFieldSimpleWidget::~TextFieldSimpleWidget() {
    // The base destructor deletes the editor and the box, while this object's connections end only
    // later, in QObject's destructor. A focus change in between would run the handler on deleted
    // widgets.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

bool TextFieldSimpleWidget::eventFilter(QObject* watched, QEvent* event) {
    // fitHeight sets the editor's height and so can cause another Resize; it settles because
    // setting the same height again resizes nothing. The event is always passed on.
    if (watched == m_multi && event->type() == QEvent::Resize)
        fitHeight();
    return QWidget::eventFilter(watched, event);
}

QString TextFieldSimpleWidget::text() const {
    return m_line ? m_line->text() : m_multi->toPlainText();
}

void TextFieldSimpleWidget::setText(const QString& text) {
    // The editor's own signals do the rest: counter, validation and textChanged follow as for
    // typing.
    if (m_line)
        m_line->setText(text);
    else
        m_multi->setPlainText(text);
}

QWidget* TextFieldSimpleWidget::editor() const {
    return m_line ? static_cast<QWidget*>(m_line) : m_multi;
}

QString TextFieldSimpleWidget::errorText() const {
    // Asks whether the label would show if the field did, so the answer also holds before the
    // window is on screen.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

int TextFieldSimpleWidget::visibleLines() const {
    return m_lines;
}

bool TextFieldSimpleWidget::validate() {
    // Stays set, so later changes are validated as well. The validator runs twice here, once in
    // onEdited to show its text and once for the result, so it should give the same answer both
    // times.
    m_interacted = true;
    onEdited();
    return !m_params.validator || !m_params.validator(text());
}

void TextFieldSimpleWidget::onEdited() {
    const QString value = text();
    // The counter exists only when maxLength is given, which makes the dereference valid. Length
    // is counted in UTF-16 units, so an emoji may count as two.
    if (m_counter)
        m_counter->setText(QStringLiteral("%1/%2").arg(value.size()).arg(*m_params.maxLength));
    // Text set by the program before the user has typed shows no error.
    if (m_params.validator && m_interacted) {
        const std::optional<QString> error = m_params.validator(value);
        m_error->setText(error.value_or(QString()));
        m_error->setVisible(error.has_value());
    }
}

void TextFieldSimpleWidget::fitHeight() {
    if (!m_multi) {
        m_lines = 1;
        return;
    }
    const int minimum = std::max(1, m_params.minLines.value_or(1));
    // A given maxLines is the height itself, not just a ceiling: 5 shows five lines even for a
    // short text. Zero counts as not given.
    int lines = m_params.maxLines.value_or(0);
    if (lines == 0) {
        // The layout of a plain text editor reports its height in lines, not pixels: three lines
        // give 3, and one line with minLines 2 gives 2.
        const auto* layout = m_multi->document()->documentLayout();
        lines = std::max(minimum, int(std::ceil(layout->documentSize().height())));
    }
    lines = std::max(lines, minimum);
    m_lines = lines;
    const int lineHeight = QFontMetrics(styleConfig().textRegular.font(m_multi->font())).lineSpacing();
    // Three lines of 20 pixels with a frame of 1 give 60 + 2 + 4 = 66.
    m_multi->setFixedHeight(lines * lineHeight + 2 * m_multi->frameWidth() + 4);
}
