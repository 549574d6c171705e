# Read by CTest once every suite has listed its tests. The longest runs (whole games
# played frame by frame, two clients in one match) start first, so a parallel run
# does not end waiting on one of them that started last, and each gets a time limit
# with room for a loaded machine, where they take two to three times as long. A
# cost is the test's seconds in a parallel run of the developer preset; a name that
# is no longer a test is passed over.
set(karvo_long_tests
  PveRoadTripTest.NodeOneWonByTouchesThenNodeTwoLostGivenUpRetriedAndClosedBackToTheMap 245
  TwoClientRun.TwoClientsPlayAMatchAgainstEachOtherToItsEnd 215
  EndLevelDrawingTest.AWonLevelOpensTheChestThenShowsTheLootAndNextOpensTheNextNodesPrefight 120
  BotRivalMatch.AnAlteredSnapshotShowsTheNoticeOnceAndTheMatchStillEnds 100
  BotRivalMatch.PlayedToItsEndShowsTheResultWithoutContinueOrAddLootsAndClosesToTheLobby 100
  WorldMapDrawingTest.AWorldsCardOpensItsSagaMapWhoseNodeOpensThePrefightWhosePlayLoadsTheBattle 100
  PveBattleRoadTest.ALostNodeContinuedForGemsThenGivenUpReportsADefeat 90
  LobbyArrivalTest.ALinkFromTheStartUpWaitsForTheQueueIsClaimedOnceAndRefusedTheNextTime 60
  PvpLobbyDrawingTest.TheLobbyItsWaitAndAChestCanBeSeenAndUsed 50
  WindowScreenshot.TheGameInItsWindowWritesItsLastFrameAtTheWindowsSize 45
  LobbyPanelDrawingTest.TheSidePanelClosedAndWithEachPageOpen 45
  LobbyArrivalTest.TheMissionPageClearsItsFlagsWithTheBackendWhoseChecksumAgrees 45
)
while(karvo_long_tests)
  list(POP_FRONT karvo_long_tests name seconds)
  math(EXPR limit "${seconds} * 4 + 120")
  set_tests_properties("${name}" PROPERTIES COST ${seconds} TIMEOUT ${limit})
endwhile()
