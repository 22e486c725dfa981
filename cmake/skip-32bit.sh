#!/bin/sh
# 32-bit programs cannot start on this kernel: report the test as skipped.
echo "skipped: 32-bit Windows programs cannot run on this machine ($1)"
exit 77
