// volaxctl's texts: each a format whose %1 ... %9 are filled in, in the language module that
// volaxctl chose (texts.h), else in English as built in here.
#pragma once

struct CtlTEXT {
    unsigned id;          // its string in the language modules (text_ids.h)
    const char* name;     // the identifier's name, for the tests' reports
    const char* english;  // as VOLAX.ENU holds it
};

// The longest text volaxctl loads whole, in characters; a longer one would be cut short.
const unsigned kCtlTextLimit = 4095;

extern const CtlTEXT kCtlTexts[];
extern const unsigned kCtlTextCount;
