unit LogHelpers;

interface

function GreetingCount: Integer;

implementation

var
  FCount: Integer;

function GreetingCount: Integer;
begin
  Inc(FCount);
  Result := FCount;
end;

end.
