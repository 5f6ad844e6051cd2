#include "uncontyp.h"

char CHARSELF = '\0';
