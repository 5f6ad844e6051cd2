// Chapter 8: runs its sections in order.
#pragma once

void FORJOB080();
