#include "textio/text_to_double.h"

#include "textio/convert_number_text.h"

double text_to_double(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    const char* end = text;
    while (*end != '\0') ++end;
    const unsigned char* first = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* last = reinterpret_cast<const unsigned char*>(end);
    double number = 0.0;
    /* the whole text is at hand, so the number's end is known: a text with
       no number in it (a lone "e", say) is zero */
    convert_number_text(first, last, static_cast<int>(end - text), &number);
    return number;
}
