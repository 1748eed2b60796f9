#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// How long each fsync and fdatasync waits from now on (HL_SLOW_SYNC_MS, else 250 ms, until set).
void hl_slow_sync_set_delay_ms(int milliseconds);
// How many fsync and fdatasync calls the process made: a benchmark checks its writes were slowed.
long hl_slow_sync_count(void);

#ifdef __cplusplus
}
#endif
