#pragma once

// What the code writer's final step reads of the run's module tree.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/model/ReferenceResolver.h"

class ModelCodeTree : public CodeWriterTree {
public:
    // The definitions' methods and the task functions are not generated yet: both answer nothing,
    // and the final step warns that no task calls a method.
    std::string functionDeclarations() override { return {}; }
    TaskFunctions taskFunctions() override { return {}; }
    UserCodeModel* userCodeModel() override { return &references_; }

private:
    ReferenceResolver references_;
};
