#!/bin/sh
# Runs a test program whole, its tests in a shuffled order, so that what one test
# leaves behind for the next shows whatever the order. The order comes from a fixed
# seed, so that a run repeats the last one: ZOVUZI_TEST_SEED, 1 unless set (1 to
# 99999; 0 takes a new seed each run, which the program prints at its start).
# Usage: run_shuffled.sh PROGRAM [ARGUMENT...]
seed=${ZOVUZI_TEST_SEED:-1}
case $seed in
  '' | *[!0-9]*)
    echo "ZOVUZI_TEST_SEED=$seed: the seed is a number from 0 to 99999" >&2
    exit 2
    ;;
esac
if [ "$seed" -gt 99999 ]; then
  echo "ZOVUZI_TEST_SEED=$seed: the seed is a number from 0 to 99999" >&2
  exit 2
fi
program=$1
shift
exec "$program" --gtest_shuffle --gtest_random_seed="$seed" "$@"
