/*
 * Walks the input once and returns its tags and comments in order, dropping the text between them.
 * Each turn of the loop shows one character, or the end of the input, to the current state, which
 * consumes it or hands it on to another state. The states share one token under construction, one
 * pending attribute and the name of the last start tag; emitting a tag commits them and chooses
 * how the text after it is read. A tag or comment still open at the end is not reported.
 * LinkDepths then works on the finished list alone.
 */
#pragma once

// A small HTML tokenizer for checking the bookmark merger (tests and fuzzing), written from the
// HTML standard's tokenizer states (data, RCDATA, RAWTEXT, script data with its escaped states,
// PLAINTEXT, tags, attributes, comments, bogus comments) and kept apart from the program's own
// reading on purpose: one state at a time, one character at a time. The tree builder's part that
// matters here is the switch to raw text after script, style, textarea, title and their kin.
// DOCTYPE tokens are read as bogus comments (every DOCTYPE state ends at ">"); character references
// are left in the values, since none of them can end a value or a tag.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harvix::test {

// Text gives no token, and a comment's attribute list stays empty.
struct HtmlToken
{
    enum class Kind
    {
        StartTag,
        EndTag,
        Comment
    };
    Kind kind = Kind::StartTag;
    std::string name; // tags: lower case; comments: their text
    std::vector<std::pair<std::string, std::string>> attributes; // first of each name only
    std::size_t begin = 0;                                       // the offset of its "<"

    // Compares begin as well, so the same tag at another offset is not equal.
    bool operator==(const HtmlToken&) const = default;

    // The match is exact and the tokenizer stores names in lower case, so ask in lower case. Null
    // means the attribute is absent, while one without a value gives an empty string. The pointer
    // leads into this token and lasts no longer than its list stays unchanged.
    const std::string* Attribute(std::string_view attribute) const
    {
        for (const auto& [key, value] : attributes)
            if (key == attribute)
                return &value;
        return nullptr;
    }
};

struct HtmlTokens
{
    std::vector<HtmlToken> tokens;
    // A lone "<" at the very end counts as text and gives true; an open "<b" or an unclosed title
    // element gives false.
    bool endsInData = false; // the end of the input came in the data state
};

inline HtmlTokens TokenizeHtml(std::string_view in)
{
    enum class S
    {
        Data,
        Rcdata,
        Rawtext,
        ScriptData,
        Plaintext,
        TagOpen,
        EndTagOpen,
        TagName,
        // "<" and "</" and an end tag name in RCDATA, RAWTEXT and the script states
        TextLessThan,
        TextEndTagOpen,
        TextEndTagName,
        ScriptEscapeStart,
        ScriptEscapeStartDash,
        ScriptEscaped,
        ScriptEscapedDash,
        ScriptEscapedDashDash,
        ScriptEscapedLessThan,
        ScriptDoubleEscapeStart,
        ScriptDoubleEscaped,
        ScriptDoubleEscapedDash,
        ScriptDoubleEscapedDashDash,
        ScriptDoubleEscapedLessThan,
        ScriptDoubleEscapeEnd,
        BeforeAttributeName,
        AttributeName,
        AfterAttributeName,
        BeforeAttributeValue,
        AttributeValueDouble,
        AttributeValueSingle,
        AttributeValueUnquoted,
        AfterAttributeValueQuoted,
        SelfClosingStartTag,
        BogusComment,
        MarkupDeclarationOpen,
        CommentStart,
        CommentStartDash,
        Comment,
        CommentLessThan,
        CommentLessThanBang,
        CommentLessThanBangDash,
        CommentLessThanBangDashDash,
        CommentEndDash,
        CommentEnd,
        CommentEndBang
    };
    const auto space = [](char c) {
        return c == '\t' || c == '\n' || c == '\f' || c == ' ' || c == '\r';
    };
    // Setting bit 0x20 maps A-Z onto a-z. Bytes from 0x80 up fail the test whether char is signed
    // or not.
    const auto alpha = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; };

    HtmlTokens out;
    S state = S::Data;
    // Script text inside "<!--" sets this to ScriptEscaped, so that a failed end tag falls back
    // there and not to plain script data.
    S textState = S::Data; // the raw-text state a "<" in it returns to
    HtmlToken token;
    std::string attributeName;
    std::string attributeValue;
    // Holds either a possible end tag name in raw text or the word checked against "script" in the
    // escaped script states.
    std::string buffer; // the temporary buffer
    // Set by start tags alone; raw text ends at the end tag that repeats this name.
    std::string lastStartTag;
    // Noted at the "<", because the token itself is made only some characters later.
    std::size_t tokenBegin = 0;

    // Serves end tags too, despite its name, and wipes whatever the previous token held.
    const auto startTag = [&](HtmlToken::Kind kind) {
        token = HtmlToken{kind, {}, {}, tokenBegin};
    };
    // Stores the pending attribute, if there is one. It runs before the next name begins and when
    // the tag is emitted, so the last attribute is not lost. With href=1 HREF=2 the second finds
    // the name taken and is dropped, yet both strings are still cleared for the next one.
    const auto finishAttribute = [&] {
        if (!attributeName.empty() && token.Attribute(attributeName) == nullptr)
            token.attributes.emplace_back(attributeName, attributeValue);
        attributeName.clear();
        attributeValue.clear();
    };
    // Sets the state itself, so a state set by the caller before the call does not last. A start
    // tag picks the text state by its name; an end tag leads back to Data. noscript is not among
    // the names, so its contents are read as markup.
    const auto emitTag = [&] {
        finishAttribute();
        if (token.kind == HtmlToken::Kind::StartTag) {
            lastStartTag = token.name;
            const std::string& n = token.name;
            if (n == "script")
                state = S::ScriptData;
            else if (n == "style" || n == "xmp" || n == "iframe" || n == "noembed" ||
                     n == "noframes")
                state = S::Rawtext;
            else if (n == "title" || n == "textarea")
                state = S::Rcdata;
            else if (n == "plaintext")
                state = S::Plaintext;
            else
                state = S::Data;
        } else {
            state = S::Data;
        }
        out.tokens.push_back(token);
    };
    // Comments are opened from Data only, so Data is the state to return to.
    const auto emitComment = [&] {
        out.tokens.push_back(token);
        state = S::Data;
    };

    std::size_t i = 0;
    bool reconsume = false;
    for (;;) {
        const bool eof = i >= in.size();
        // The end shows as NUL, which may also be a real byte in the input, so the states must ask
        // eof and not c.
        const char c = eof ? '\0' : in[i];
        reconsume = false;
        std::size_t next = i + 1;
        // Changes state without consuming the character, so the new state sees it again. At the
        // end of the input this gives the new state a turn to react; a chain of such handovers
        // must reach a state that returns, or the loop would not stop.
        const auto again = [&](S to) {
            state = to;
            next = i;
            reconsume = true;
        };
        switch (state) {
        case S::Data:
            if (eof) {
                out.endsInData = true;
                return out;
            }
            if (c == '<') {
                tokenBegin = i;
                state = S::TagOpen;
            }
            break;
        case S::Rcdata:
        case S::Rawtext:
        case S::ScriptData:
            if (eof)
                return out;
            if (c == '<') {
                tokenBegin = i;
                // Remembers which of the three states to resume if no matching end tag follows.
                textState = state;
                state = S::TextLessThan;
            }
            break;
        case S::Plaintext:
            if (eof)
                return out;
            break;
        case S::TextLessThan:
            if (c == '/' && !eof) {
                buffer.clear();
                state = S::TextEndTagOpen;
            } else if (c == '!' && !eof && textState == S::ScriptData) {
                state = S::ScriptEscapeStart;
            } else {
                // The character may itself be a "<", as in "<<", and must get the chance to start
                // a tag.
                again(textState);
            }
            break;
        case S::TextEndTagOpen:
            if (!eof && alpha(c)) {
                // The token is only provisional: its name collects in buffer, and the token is
                // left unused if the name does not match.
                startTag(HtmlToken::Kind::EndTag);
                again(S::TextEndTagName);
            } else {
                again(textState);
            }
            break;
        case S::TextEndTagName:
            // Inside a title, "</b>" is text because the last start tag was title, while "</TITLE
            // >" closes it: buffer is in lower case and a space may end the name.
            if (!eof && (space(c) || c == '/' || c == '>') && buffer == lastStartTag) {
                token.name = buffer;
                state = space(c)   ? S::BeforeAttributeName
                        : c == '/' ? S::SelfClosingStartTag
                                   : S::Data;
                if (c == '>')
                    emitTag();
            } else if (!eof && alpha(c)) {
                buffer += lower(c);
            } else {
                again(textState);
            }
            break;
        // Two dashes must follow "<!" before script text counts as escaped; otherwise the
        // character goes back to plain script data.
        case S::ScriptEscapeStart:
            if (c == '-' && !eof)
                state = S::ScriptEscapeStartDash;
            else
                again(S::ScriptData);
            break;
        // The second dash leads straight to the state for two dashes seen, so "<!-->" enters and
        // leaves the escape at once.
        case S::ScriptEscapeStartDash:
            if (c == '-' && !eof)
                state = S::ScriptEscapedDashDash;
            else
                again(S::ScriptData);
            break;
        // The three states differ in how many dashes came just before: none, one, or two and more.
        // Only after two does ">" end the escape.
        case S::ScriptEscaped:
        case S::ScriptEscapedDash:
        case S::ScriptEscapedDashDash:
            if (eof)
                return out;
            if (c == '-')
                state = state == S::ScriptEscaped ? S::ScriptEscapedDash : S::ScriptEscapedDashDash;
            else if (c == '<') {
                tokenBegin = i;
                state = S::ScriptEscapedLessThan;
            } else if (c == '>' && state == S::ScriptEscapedDashDash)
                state = S::ScriptData;
            else
                state = S::ScriptEscaped;
            break;
        case S::ScriptEscapedLessThan:
            if (c == '/' && !eof) {
                buffer.clear();
                // An end tag can still close the script from within the escape, but a failed one
                // must resume the escape.
                textState = S::ScriptEscaped;
                state = S::TextEndTagOpen;
            } else if (!eof && alpha(c)) {
                // Collects the word after "<", to see whether a nested script begins.
                buffer.clear();
                again(S::ScriptDoubleEscapeStart);
            } else {
                again(S::ScriptEscaped);
            }
            break;
        case S::ScriptDoubleEscapeStart:
        case S::ScriptDoubleEscapeEnd: {
            const bool start = state == S::ScriptDoubleEscapeStart;
            // One expression serves both directions. On the way in, "script" gives true == true
            // and enters the double escape; on the way out it gives true == false and returns to
            // the single one. Any other word leaves the level as it was.
            if (!eof && (space(c) || c == '/' || c == '>'))
                state = (buffer == "script") == start ? S::ScriptDoubleEscaped : S::ScriptEscaped;
            else if (!eof && alpha(c))
                buffer += lower(c);
            else
                again(start ? S::ScriptEscaped : S::ScriptDoubleEscaped);
            break;
        }
        // Here "</script>" does not end the element; it only undoes the inner "<script>". After
        // "<!--<script></script>" the reader is back in ScriptEscaped, and a further "</script>"
        // is what closes the script.
        case S::ScriptDoubleEscaped:
        case S::ScriptDoubleEscapedDash:
        case S::ScriptDoubleEscapedDashDash:
            if (eof)
                return out;
            if (c == '-')
                state = state == S::ScriptDoubleEscaped ? S::ScriptDoubleEscapedDash
                                                        : S::ScriptDoubleEscapedDashDash;
            else if (c == '<')
                state = S::ScriptDoubleEscapedLessThan;
            else if (c == '>' && state == S::ScriptDoubleEscapedDashDash)
                state = S::ScriptData;
            else
                state = S::ScriptDoubleEscaped;
            break;
        case S::ScriptDoubleEscapedLessThan:
            if (c == '/' && !eof) {
                buffer.clear();
                state = S::ScriptDoubleEscapeEnd;
            } else {
                again(S::ScriptDoubleEscaped);
            }
            break;
        // A "<" starts a tag only before a letter, so the one in "a < b" stays text. The letter is
        // handed on, since it is the first of the name.
        case S::TagOpen:
            if (eof)
                again(S::Data); // "<" as text
            else if (c == '!')
                state = S::MarkupDeclarationOpen;
            else if (c == '/')
                state = S::EndTagOpen;
            else if (alpha(c)) {
                startTag(HtmlToken::Kind::StartTag);
                again(S::TagName);
            } else if (c == '?') {
                token = HtmlToken{HtmlToken::Kind::Comment, {}, {}, tokenBegin};
                // The "?" is read again and so becomes part of the comment's text.
                again(S::BogusComment);
            } else
                again(S::Data);
            break;
        case S::EndTagOpen:
            if (eof)
                again(S::Data); // "</" as text
            else if (alpha(c)) {
                startTag(HtmlToken::Kind::EndTag);
                again(S::TagName);
            } else if (c == '>')
                state = S::Data;
            else {
                // "</3>" becomes a comment with the text "3", while "</>" above vanishes without a
                // token.
                token = HtmlToken{HtmlToken::Kind::Comment, {}, {}, tokenBegin};
                again(S::BogusComment);
            }
            break;
        case S::TagName:
            if (eof)
                return out;
            if (space(c))
                state = S::BeforeAttributeName;
            else if (c == '/')
                state = S::SelfClosingStartTag;
            else if (c == '>')
                emitTag();
            else
                token.name += lower(c);
            break;
        // The end, "/" and ">" are left to AfterAttributeName, which already knows how to treat
        // them.
        case S::BeforeAttributeName:
            if (!eof && space(c))
                break;
            if (eof || c == '/' || c == '>')
                again(S::AfterAttributeName);
            else if (c == '=') {
                finishAttribute();
                // An "=" where a name should begin belongs to the name: "<a =x>" has an attribute
                // "=x" with an empty value.
                attributeName = "=";
                state = S::AttributeName;
            } else {
                finishAttribute();
                again(S::AttributeName);
            }
            break;
        case S::AttributeName:
            if (eof || space(c) || c == '/' || c == '>')
                again(S::AfterAttributeName);
            else if (c == '=')
                state = S::BeforeAttributeValue;
            else
                attributeName += lower(c);
            break;
        // An "=" after spaces still brings a value to the pending name, so the attribute is
        // committed only once another name begins or the tag ends.
        case S::AfterAttributeName:
            if (eof)
                return out;
            if (space(c))
                break;
            if (c == '/')
                state = S::SelfClosingStartTag;
            else if (c == '=')
                state = S::BeforeAttributeValue;
            else if (c == '>')
                emitTag();
            else {
                finishAttribute();
                again(S::AttributeName);
            }
            break;
        // A ">" directly after the "=" ends the tag and leaves the value empty.
        case S::BeforeAttributeValue:
            if (!eof && space(c))
                break;
            if (c == '"' && !eof)
                state = S::AttributeValueDouble;
            else if (c == '\'' && !eof)
                state = S::AttributeValueSingle;
            else if (c == '>' && !eof)
                emitTag();
            else
                again(S::AttributeValueUnquoted);
            break;
        // Up to the matching quote everything is value, including ">", line breaks and the other
        // kind of quote.
        case S::AttributeValueDouble:
        case S::AttributeValueSingle:
            if (eof)
                return out;
            if (c == (state == S::AttributeValueDouble ? '"' : '\''))
                state = S::AfterAttributeValueQuoted;
            else
                attributeValue += c;
            break;
        // A "/" is part of an unquoted value: "<a href=x/>" gives "x/".
        case S::AttributeValueUnquoted:
            if (eof)
                return out;
            if (space(c))
                state = S::BeforeAttributeName;
            else if (c == '>')
                emitTag();
            else
                attributeValue += c;
            break;
        // No space is needed after a closing quote: in b="1"c="2" the c is handed on and starts a
        // second attribute.
        case S::AfterAttributeValueQuoted:
            if (eof)
                return out;
            if (space(c))
                state = S::BeforeAttributeName;
            else if (c == '/')
                state = S::SelfClosingStartTag;
            else if (c == '>')
                emitTag();
            else
                again(S::BeforeAttributeName);
            break;
        // The slash leaves no trace in the token and does not close the element, so "<script/>" is
        // still followed by script text.
        case S::SelfClosingStartTag:
            if (eof)
                return out;
            if (c == '>')
                emitTag();
            else
                again(S::BeforeAttributeName);
            break;
        // Ends at the first ">", quoted or not. "<!DOCTYPE html>" becomes a comment with the text
        // "DOCTYPE html".
        case S::BogusComment:
            if (eof)
                return out;
            if (c == '>')
                emitComment();
            else
                token.name += c;
            break;
        case S::MarkupDeclarationOpen:
            token = HtmlToken{HtmlToken::Kind::Comment, {}, {}, tokenBegin};
            // At the end i equals the size, which substr accepts with an empty result; a larger i
            // would throw.
            if (in.substr(i, 2) == "--") {
                // Both dashes are consumed in one step, which cannot pass the end because substr
                // has just found them.
                next = i + 2;
                state = S::CommentStart;
            } else {
                // DOCTYPE, [CDATA[ outside foreign content and anything else.
                again(S::BogusComment);
            }
            break;
        // "<!-->" and "<!--->" are complete, empty comments, so ">" must be tested here before the
        // ordinary comment state takes over.
        case S::CommentStart:
            if (c == '-' && !eof)
                state = S::CommentStartDash;
            else if (c == '>' && !eof)
                emitComment();
            else
                again(S::Comment);
            break;
        case S::CommentStartDash:
            if (eof)
                return out;
            if (c == '-')
                state = S::CommentEnd;
            else if (c == '>')
                emitComment();
            else {
                // A dash is held back while it may belong to the closing mark and is added once it
                // does not: "<!---x-->" has the text "-x".
                token.name += '-';
                again(S::Comment);
            }
            break;
        case S::Comment:
            if (eof)
                return out;
            if (c == '<') {
                token.name += c;
                state = S::CommentLessThan;
            } else if (c == '-')
                state = S::CommentEndDash;
            else
                token.name += c;
            break;
        // Comments do not nest. These states only follow a "<!--" inside the text, whose dashes
        // may already be part of the end: "<!--<!-->" is one comment with the text "<!".
        case S::CommentLessThan:
            if (c == '!' && !eof) {
                token.name += c;
                state = S::CommentLessThanBang;
            } else if (c == '<' && !eof)
                token.name += c;
            else
                again(S::Comment);
            break;
        case S::CommentLessThanBang:
            if (c == '-' && !eof)
                state = S::CommentLessThanBangDash;
            else
                again(S::Comment);
            break;
        case S::CommentLessThanBangDash:
            if (c == '-' && !eof)
                state = S::CommentLessThanBangDashDash;
            else
                again(S::CommentEndDash);
            break;
        case S::CommentLessThanBangDashDash:
            // Both dashes have been seen but not added to the text; CommentEnd either closes the
            // comment or puts them back.
            again(S::CommentEnd);
            break;
        case S::CommentEndDash:
            if (eof)
                return out;
            if (c == '-')
                state = S::CommentEnd;
            else {
                token.name += '-';
                again(S::Comment);
            }
            break;
        // Two dashes are pending here. One more pushes the oldest into the text and leaves two
        // pending, so "<!--a--->" has the text "a-".
        case S::CommentEnd:
            if (eof)
                return out;
            if (c == '>')
                emitComment();
            else if (c == '!')
                state = S::CommentEndBang;
            else if (c == '-')
                token.name += '-';
            else {
                token.name += "--";
                again(S::Comment);
            }
            break;
        // "--!>" closes a comment as "-->" does. If a dash follows instead, the held "--!" joins
        // the text and that dash becomes the pending one.
        case S::CommentEndBang:
            if (eof)
                return out;
            if (c == '-') {
                token.name += "--!";
                state = S::CommentEndDash;
            } else if (c == '>')
                emitComment();
            else {
                token.name += "--!";
                again(S::Comment);
            }
            break;
        }
        // Past the end the loop goes on only for a handover, so that the new state can return or
        // set endsInData.
        if (eof && !reconsume)
            return out;
        i = next;
    }
    return out;
}

// The list depth at each start tag "a", counting "dl" elements as the tree builder does (an end
// tag with no list open does nothing).
inline std::vector<int> LinkDepths(const HtmlTokens& html)
{
    std::vector<int> depths;
    int depth = 0;
    for (const HtmlToken& token : html.tokens) {
        // The kind is checked with the name, because a comment whose text is "dl" has that name
        // too. For dl, a, dl, a, three closing dl tags and a last a, the depths are 1, 2 and 0:
        // the surplus end tag stays at zero.
        if (token.name == "dl" && token.kind == HtmlToken::Kind::StartTag)
            ++depth;
        else if (token.name == "dl" && token.kind == HtmlToken::Kind::EndTag)
            depth = depth > 0 ? depth - 1 : 0;
        else if (token.name == "a" && token.kind == HtmlToken::Kind::StartTag)
            depths.push_back(depth);
    }
    return depths;
}

} // namespace harvix::test
