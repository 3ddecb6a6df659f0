// Included ahead of every source of the DOS build. There is no heap and no C
// library on DOS: a use of any of these names stops the build at once, where
// a Linux build would have let it through.
#pragma once

#pragma GCC poison new malloc calloc realloc free
#pragma GCC poison atoi atol atof strtol strtoul strtod strtof
#pragma GCC poison printf fprintf sprintf snprintf vsprintf vsnprintf sscanf scanf fscanf
