// Asks the host who this window is and reports the answer as it came.
(async () => {
  const answer = await Corvane.requestAny(Corvane.MessageID.NM_WINDOW_READY, {}, { timeoutMs: 10000 });
  await report("answer", answer);
  await reportDone();
})();
