// A program as Emscripten's pthreads build it for the web: threads (Web
// Workers sharing the module's memory) sum slices of 1..kLast into shared
// memory; main() joins them and prints the total, which the e2e test reads
// from the page.

#include <pthread.h>
#include <stdio.h>

enum { kThreads = 3, kLast = 30000 };

// Written by the threads, read by main() after the joins.
static long long g_partial[kThreads];

static void* SumSlice(void* arg) {
  const int index = (int)(long)arg;
  const int slice = kLast / kThreads;
  long long sum = 0;
  for (int n = index * slice + 1; n <= (index + 1) * slice; ++n) {
    sum += n;
  }
  g_partial[index] = sum;
  return NULL;
}

int main(void) {
  pthread_t threads[kThreads];
  for (int i = 0; i < kThreads; ++i) {
    if (pthread_create(&threads[i], NULL, SumSlice, (void*)(long)i) != 0) {
      printf("pthread_create failed\n");
      return 1;
    }
  }
  long long total = 0;
  for (int i = 0; i < kThreads; ++i) {
    pthread_join(threads[i], NULL);
    total += g_partial[i];
  }
  printf("sum %lld from %d threads\n", total, kThreads);
  return 0;
}
