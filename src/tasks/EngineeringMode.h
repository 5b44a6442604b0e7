#pragma once

#include <QString>
#include <functional>

// The operator mode of the main window. Engineering mode is entered by typing the access word
// on the window; the word is only known through a check (it is kept as a salted hash), so the
// typed keys are tested for whether they END in the word.
class EngineeringMode {
public:
    // Answers whether a candidate (already upper-cased and trimmed) is the access word.
    using AccessCheck = std::function<bool(const QString&)>;

    // What a key did to the mode, for the window to act on.
    enum class Change { None, Entered, Left };

    // Longest run of typed keys kept; longer runs drop their oldest keys.
    static constexpr int MaxTypedKeys = 64;

    // Length of the access word, 0 when not known.
    using WordLength = std::function<int()>;

    explicit EngineeringMode(AccessCheck isAccessWord, WordLength wordLength = {});

    bool engineering() const { return m_engineering; }
    void setEngineering(bool on);
    QString typedKeys() const { return m_typed; }

    // A key typed on the window or one of its controls. Line feed and carriage return are
    // ignored. In plain mode only the access word changes anything; in engineering mode any
    // key that does not complete the word leaves the mode.
    Change keyTyped(QChar key);
    // Tests a whole text as if it had been typed (the user-mode menu tests "Cancel").
    Change textTyped(const QString& text);
    // The window lost focus or a command started.
    void clearTypedKeys() { m_typed.clear(); }

private:
    Change check();

    // Without a known length, trailing runs up to this long are checked.
    static constexpr int MaxCheckedRun = 16;

    AccessCheck m_isAccessWord;
    WordLength m_wordLength;
    QString m_typed;
    bool m_engineering = false;
};
