unit TracedData;

interface

procedure Remember(const Value: string);

implementation

var
  History: TArray<string>;

procedure Remember(const Value: string);
begin
  History := History + [Value];
end;

end.
