#pragma once

// The forms in which one CP932 text can be written as a name on disk. A byte each,
// so that every row of a long list can keep the form its name was found in.

#include <cstdint>

namespace platform {

// How a name is written on disk; a text that the forms write alike is taken as the
// first of them.
enum class NameForm : std::uint8_t {
    Windows, // UTF-8 by the Windows mapping: what this system writes
    Jis,     // UTF-8 by the JIS mapping, as input methods on Linux and macOS type it
    Raw,     // the CP932 bytes themselves, as archives made on Windows unpack; their text
             // is what Windows reads them as (duplicate codes become the written ones)
    // The decomposition (NFD) of the Windows or the JIS form, as macOS writes names:
    // が as か followed by U+3099. Only a name that is exactly the decomposition of a
    // text CP932 holds counts; its composition is the text.
    Decomposed,
    DecomposedJis,
};

// The form a renamed entry is written in: a raw name becomes UTF-8, a decomposed one
// composed in its own mapping, and every other keeps its form.
constexpr NameForm writtenForm(NameForm sourceForm)
{
    switch (sourceForm) {
    case NameForm::Raw:
    case NameForm::Decomposed:
        return NameForm::Windows;
    case NameForm::DecomposedJis:
        return NameForm::Jis;
    default:
        return sourceForm;
    }
}

// Whether a rename writes a name of this form anew (a raw or decomposed name is
// written in composed UTF-8), so that it changes on disk even when its text stays.
constexpr bool isRepairedForm(NameForm form)
{
    return writtenForm(form) != form;
}

} // namespace platform
