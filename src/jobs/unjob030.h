// Chapter 3: runs its sections in order.
#pragma once

void FORJOB030();
