/*
 * Sorts a span in place through the caller's three-way comparison, so the caller's own storage
 * holds the result. Sort sets the depth limit and hands the whole range to IntroSort, which
 * partitions large ranges, recurses into the right part and loops on the left. Bounds are
 * inclusive throughout, from lo to hi. The order of comparisons and swaps is part of the result,
 * because it settles where equal keys end up.
 */
#pragma once

#include <span>
#include <utility>

namespace board {

// The unstable introspective sort of the server's runtime, emulated step for step: the
// order it leaves among equal keys decides where a cascade's special lands, so neither
// std::sort nor std::stable_sort may stand in for it. `compare(a, b)` answers <0, 0
// or >0. Insertion sort up to 16 items; median-of-three partitions beyond; heap sort once
// the depth limit 2 * (floor(log2 n) + 1) is spent (never with the 35 cells of a board).
template <class T, class Compare>
class IntrospectiveSorter {
public:
    IntrospectiveSorter(std::span<T> keys, Compare compare) : m_keys(keys), m_compare(compare) {}

    void Sort() {
        if (m_keys.size() < 2) return;
        const int length = static_cast<int>(m_keys.size());
        // For 35 keys FloorLog2 gives 5, so the limit is 2 * (5 + 1) = 12 partition levels.
        IntroSort(0, length - 1, 2 * (FloorLog2(length) + 1));
    }

private:
    static int FloorLog2(int value) {
        int result = 0;
        while (value > 1) {
            value >>= 1;
            ++result;
        }
        return result;
    }

    void SwapIfGreater(int a, int b) {
        if (a != b && m_compare(m_keys[a], m_keys[b]) > 0) std::swap(m_keys[a], m_keys[b]);
    }

    void IntroSort(int lo, int hi, int depthLimit) {
        while (hi > lo) {
            const int size = hi - lo + 1;
            if (size <= 16) {
                if (size == 2) {
                    SwapIfGreater(lo, hi);
                } else if (size == 3) {
                    // These three pairs, in this order, sort three keys; hi - 1 is the middle one.
                    SwapIfGreater(lo, hi - 1);
                    SwapIfGreater(lo, hi);
                    SwapIfGreater(hi - 1, hi);
                } else {
                    InsertionSort(lo, hi);
                }
                return;
            }
            if (depthLimit == 0) {
                HeapSort(lo, hi);
                return;
            }
            --depthLimit;
            const int pivot = PickPivotAndPartition(lo, hi);
            IntroSort(pivot + 1, hi, depthLimit);
            // The pivot is already in its final place, so both remaining ranges leave it out.
            hi = pivot - 1;
        }
    }

    int PickPivotAndPartition(int lo, int hi) {
        const int mid = lo + (hi - lo) / 2;
        // Leaves the median of the three at mid, a key no greater at lo and one no smaller at hi.
        SwapIfGreater(lo, mid);
        SwapIfGreater(lo, hi);
        SwapIfGreater(mid, hi);
        const T pivot = m_keys[mid];
        // The pivot waits at hi - 1, where it stops the left scan, while the key at lo stops the
        // right one; neither scan therefore needs a bounds check.
        std::swap(m_keys[mid], m_keys[hi - 1]);
        int left = lo;
        int right = hi - 1;
        while (left < right) {
            // Both scans also stop on keys equal to the pivot, so ties get swapped. Skipping them
            // would change the final order.
            while (m_compare(m_keys[++left], pivot) < 0) {
            }
            while (m_compare(pivot, m_keys[--right]) < 0) {
            }
            if (left >= right) break;
            std::swap(m_keys[left], m_keys[right]);
        }
        std::swap(m_keys[left], m_keys[hi - 1]);
        return left;
    }

    void InsertionSort(int lo, int hi) {
        for (int i = lo; i < hi; ++i) {
            int j = i;
            const T item = m_keys[i + 1];
            // The strict test stops at an equal key, so ties keep their order within this step.
            while (j >= lo && m_compare(item, m_keys[j]) < 0) {
                m_keys[j + 1] = m_keys[j];
                --j;
            }
            m_keys[j + 1] = item;
        }
    }

    void HeapSort(int lo, int hi) {
        const int n = hi - lo + 1;
        for (int i = n / 2; i >= 1; --i) DownHeap(i, n, lo);
        for (int i = n; i > 1; --i) {
            std::swap(m_keys[lo], m_keys[lo + i - 1]);
            DownHeap(1, i - 1, lo);
        }
    }

    void DownHeap(int i, int n, int lo) {
        // Heap positions count from 1, so node i sits at lo + i - 1 and its children are 2 * i and
        // 2 * i + 1.
        const T item = m_keys[lo + i - 1];
        while (i <= n / 2) {
            int child = 2 * i;
            if (child < n && m_compare(m_keys[lo + child - 1], m_keys[lo + child]) < 0) ++child;
            if (!(m_compare(item, m_keys[lo + child - 1]) < 0)) break;
            m_keys[lo + i - 1] = m_keys[lo + child - 1];
            i = child;
        }
        m_keys[lo + i - 1] = item;
    }

    std::span<T> m_keys;
    Compare m_compare;
};

template <class T, class Compare>
void IntrospectiveSort(std::span<T> keys, Compare compare) {
    IntrospectiveSorter<T, Compare>(keys, compare).Sort();
}

} // namespace board
