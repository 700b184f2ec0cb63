// The maze step recorder and the record files: the shipped winning records ("levelpromp") and
// the writable store of recordings ("steps").
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/data/Value.h"

#include <string>

class StepManager : public hop::RefCounted {
public:
    /// Direction codes of a step: a move up, down, left or right, or the start placement.
    enum StepDirection { STEP_UP = 0, STEP_DOWN = 1, STEP_LEFT = 2, STEP_RIGHT = 3, STEP_START = 4 };

    /// The one recorder, created on first use and never destroyed.
    static StepManager* getInstance();

    // Recording
    /// Appends [position, direction] to the recording. A start step (4) begins a new attempt:
    /// the recording is emptied first, so it holds one attempt and stays bounded.
    void setStep(int position, int direction);
    /// The steps recorded since the last start step (or the last store).
    const hop::ValueVector& getRecording() const { return m_recording; }

    // Records
    /// The winning steps of a level from the shipped "levelpromp"; empty when there are none.
    hop::ValueVector getLevelPromptSteps(int level);
    /// The winning steps of a level from the writable "steps" file.
    hop::ValueVector getLevelWinSteps(int level);
    /// Loads a record file and returns a copy of the steps of the level's first record whose
    /// flag is 1; empty when the file, the level's list or a winning record is missing.
    hop::ValueVector getLevelWinSteps(int level, const std::string& file);
    /// A copy of the record list the loaded records hold for a level; empty when absent.
    hop::ValueVector atVectorValue(int level) const;
    /// Stores the recording as the level's only record [flag, steps] in the writable "steps"
    /// file (the other levels are kept), then empties the recording and the loaded records; a
    /// failed write is logged and keeps the recording.
    void setLevelStep(int level, int flag);

    /// The writable path of the "steps" file.
    static std::string getStepsPath();

private:
    StepManager() = default;
    void loadRecords(const std::string& file);

    hop::ValueMap m_records;
    hop::ValueVector m_recording;
};
