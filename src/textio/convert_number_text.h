// The conversion of number text where it lies, shared by the number fields
// of scan_input and by text_to_double.
#pragma once

// The number text from first, converted as it is walked: a sign, digits and
// one point, then an "e" (after at least one character) with an exponent of
// an optional sign and digits, wrapped to 16 bits. The text may take at most
// limit characters; end is where the characters at hand end. Returns the
// count of characters that form the number (0: none, *value untouched), the
// rest left; -1 when the characters end before the text is known to, with
// *value untouched.
int convert_number_text(const unsigned char* first, const unsigned char* end, int limit, double* value);
